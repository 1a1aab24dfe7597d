/*
 * Reads from /proc what the figures need about a program and its helpers: the process tree,
 * whether a process still runs, CPU time, descriptors, threads and proportional memory.
 * process_tree reads every process's parent once and then collects all descendants of a root; the
 * counting functions take such a pid list and sum over it. A process that ends between listing and
 * reading simply adds nothing, since its files then read as empty.
 */
#include "processes.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qs::bench {

namespace {

namespace fs = std::filesystem;

/** The fields of a stat line after the command name, which may itself hold spaces. */
std::vector<std::string> stat_fields(const fs::path& stat) {
  // In a line such as "123 (Web Content) S 1 ...", the name may hold spaces and even ')', so the
  // last ')' marks its end.
  std::ifstream in(stat);
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  std::vector<std::string> fields;
  // An unreadable stat file, for instance of an ended process, yields an empty line and so no
  // fields.
  if (close == std::string::npos) return fields;
  // Skipping ") " leaves the state as fields[0] and the parent's pid as fields[1]; the example
  // above gives {"S", "1", ...}.
  std::istringstream rest(line.substr(close + 2));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

int entries(const fs::path& folder) {
  std::error_code ec;
  int n = 0;
  // The error-code form stops quietly at a folder that vanished, counting 0 instead of throwing.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

std::string command_name(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

std::vector<pid_t> process_tree(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename();
    // Only numeric names are processes; entries such as "self" are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto fields = stat_fields(it->path() / "stat");
    if (fields.size() > 1) parents.emplace_back(std::stoi(name), std::stoi(fields[1]));
  }
  // The list grows while it is walked, so it is indexed rather than iterated; each pid has one
  // parent and is added at most once.
  std::vector<pid_t> all{root};
  for (std::size_t i = 0; i < all.size(); ++i)
    for (const auto& [pid, parent] : parents)
      if (parent == all[i]) all.push_back(pid);
  return all;
}

bool running(pid_t pid) {
  const auto fields = stat_fields("/proc/" + std::to_string(pid) + "/stat");
  return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

pid_t find_process(pid_t root, const std::string& name) {
  for (pid_t pid : process_tree(root))
    if (command_name(pid).rfind(name, 0) == 0) return pid;
  return -1;
}

double cpu_ms(const std::vector<pid_t>& pids) {
  // At 100 ticks per second a tick is 10 ms.
  const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  double total = 0;
  for (pid_t pid : pids) {
    const auto fields = stat_fields("/proc/" + std::to_string(pid) + "/stat");
    // fields[11] and fields[12] are user and system ticks, counting all threads of the process.
    if (fields.size() > 12) total += (std::stod(fields[11]) + std::stod(fields[12])) * tick_ms;
  }
  return total;
}

double thread_cpu_ms(pid_t pid, pid_t tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  double on_cpu_ns = 0;
  in >> on_cpu_ns;
  return on_cpu_ns / 1e6;
}

int descriptors(const std::vector<pid_t>& pids) {
  int n = 0;
  for (pid_t pid : pids) n += entries("/proc/" + std::to_string(pid) + "/fd");
  return n;
}

int threads(const std::vector<pid_t>& pids) {
  int n = 0;
  for (pid_t pid : pids) n += entries("/proc/" + std::to_string(pid) + "/task");
  return n;
}

double pss_mib(const std::vector<pid_t>& pids) {
  double total = 0;
  for (pid_t pid : pids) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Pss:", 0) == 0) total += std::stod(line.substr(4)) / 1024.0;
  }
  return total;
}

}  // namespace qs::bench
