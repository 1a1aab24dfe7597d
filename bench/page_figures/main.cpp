// The page's and the processes' figures, each measured in alternating rounds beside a baseline
// taken in the same run.
//   page_figures <page folder> <bare window> [--pairs N] [--only start,save,deep,typing,write,idle,kamikaze,memory]
//                [--kamikaze-minutes M] [--memory-minutes M] [--memory-penalty STYLE] [--memory-sound STYLE]
//                [--product EXECUTABLE]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <sstream>
#include <string>

#include "figures.h"

namespace {

// Empty pieces are kept as an empty name, which selects no figure, and repeated names collapse;
// "save,,save" gives {"", "save"}.
std::set<std::string> split(const std::string& list) {
  std::set<std::string> names;
  std::istringstream in(list);
  for (std::string name; std::getline(in, name, ',');) names.insert(name);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 marks a usage error, apart from 1 for a figure that threw.
  if (argc < 3) {
    std::fprintf(stderr, "usage: page_figures <page folder> <bare window> [--pairs N] "
                         "[--only start,save,deep,typing,write,idle,kamikaze,memory] [--kamikaze-minutes M] [--memory-minutes M] "
                         "[--memory-penalty STYLE] [--memory-sound STYLE] [--product EXECUTABLE]\n");
    return 2;
  }
  qs::bench::Setup setup;
  setup.page = std::filesystem::absolute(argv[1]);
  setup.baseline = std::filesystem::absolute(argv[2]);
  // Every figure by default; --only replaces this whole set rather than adding to it.
  std::set<std::string> only = {"start", "save", "deep", "typing", "write", "idle", "kamikaze", "memory"};
  // Flags are read in pairs, so a last flag with no value after it is not read at all.
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    // atoi gives 0 for a value that is not a number, so "--pairs x" becomes the floor of 5; the
    // minute counts have floors of 1 and 3.
    if (flag == "--pairs") setup.pairs = std::max(5, std::atoi(value.c_str()));
    else if (flag == "--only") only = split(value);
    else if (flag == "--kamikaze-minutes") setup.kamikaze_minutes = std::max(1, std::atoi(value.c_str()));
    else if (flag == "--memory-minutes") setup.memory_minutes = std::max(3, std::atoi(value.c_str()));
    else if (flag == "--memory-penalty") setup.memory_penalty = value;
    else if (flag == "--memory-sound") setup.memory_sound = value;
    else if (flag == "--product") setup.product = std::filesystem::absolute(value);
    else {
      std::fprintf(stderr, "page_figures: unknown flag %s\n", flag.c_str());
      return 2;
    }
  }
  try {
    // The figures run in this fixed order whatever the order in --only; the first one that throws
    // ends the rest and the program with code 1.
    if (only.count("start")) qs::bench::start_figures(setup);
    if (only.count("save")) qs::bench::save_figures(setup);
    if (only.count("deep")) qs::bench::deep_list_figures(setup);
    if (only.count("typing")) qs::bench::typing_figures(setup);
    if (only.count("write")) qs::bench::write_figures(setup);
    if (only.count("idle")) qs::bench::idle_figures(setup);
    if (only.count("kamikaze")) qs::bench::kamikaze_figures(setup);
    if (only.count("memory")) qs::bench::memory_figures(setup);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "page_figures: %s\n", error.what());
    return 1;
  }
  return 0;
}
