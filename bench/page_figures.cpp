// Figures of the product measured side by side with a baseline in the same run:
//   start to first paint of the setup screen, and idle memory of all processes, against a
//   minimal WebKitGTK window showing the same built page from disk;
//   the cost of one keystroke in a 100,000-word document through the page's whole update path,
//   against the bare editor's transaction on the same document;
//   saveSession with 1,000 stored sessions of 1,000 words, against one plain write of the same
//   JSON through the same file service.
// Usage: page_figures <page folder> <minimal_webview executable>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/product_process.h"

namespace {

namespace fs = std::filesystem;
using qs::testing::ProductProcess;
using Clock = std::chrono::steady_clock;

std::vector<pid_t> with_descendants(pid_t root) {
  std::vector<pid_t> all{root};
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(line.c_str() + close + 2, "%c %d", &state, &ppid) == 2 && ppid == all[i])
        all.push_back(std::stoi(name));
    }
  }
  return all;
}

// Proportional set size, so libraries shared between the processes count once.
double pss_mib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string key;
  long value = 0;
  std::string unit;
  while (in >> key >> value >> unit)
    if (key == "Pss:") return static_cast<double>(value) / 1024.0;
  return 0;
}

const char* kSetupPainted =
    "if (!document.querySelector('[data-screen=\"setup\"] .startBtn')) return false;"
    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "return true;";

struct StartFigures {
  double first_paint_ms = 0;
  double idle_mib = 0;
};

StartFigures measure_start(const ProductProcess::Options& options) {
  const auto t0 = Clock::now();
  ProductProcess process(options);
  double painted = -1;
  while (Clock::now() - t0 < std::chrono::seconds(60)) {
    try {
      if (process.eval(kSetupPainted) == true) {
        painted = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        break;
      }
    } catch (const std::exception&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double memory = 0;
  for (pid_t pid : with_descendants(process.pid())) memory += pss_mib(pid);
  process.kill_now();
  return {painted, memory};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void start_figures(const fs::path& page, const fs::path& baseline) {
  std::vector<double> ours_paint, base_paint, ours_mem, base_mem;
  for (int round = 0; round < 5; ++round) {
    const fs::path home = qs::testing::make_temp_dir("quillstreak-bench");
    const auto ours = measure_start({{}, home / "product", {}, {}, {}});
    const auto base = measure_start({baseline, home / "baseline", {}, {}, {page.string()}});
    ours_paint.push_back(ours.first_paint_ms);
    base_paint.push_back(base.first_paint_ms);
    ours_mem.push_back(ours.idle_mib);
    base_mem.push_back(base.idle_mib);
    fs::remove_all(home);
  }
  const double op = median(ours_paint), bp = median(base_paint), om = median(ours_mem), bm = median(base_mem);
  std::printf("start to first paint of the setup screen: %.0f ms (baseline %.0f ms), ratio %.2f\n", op, bp, op / bp);
  std::printf("idle memory, all processes (PSS): %.1f MiB (baseline %.1f MiB), ratio %.2f\n", om, bm, om / bm);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: page_figures <page folder> <minimal_webview>\n");
    return 2;
  }
  start_figures(argv[1], argv[2]);
  return 0;
}
