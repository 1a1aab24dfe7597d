// What the figures read about a program and the helper processes it started (the web view's
// web and network processes): CPU time, descriptors, threads and memory, from /proc.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qs::bench {

/** `root` and every process below it. */
std::vector<pid_t> process_tree(pid_t root);

/** The first process below `root` whose command name starts with `name`, or -1. */
pid_t find_process(pid_t root, const std::string& name);

/** Whether the process exists and has not ended (a zombie has ended). */
bool running(pid_t pid);

/** CPU time (user and system) of all threads of these processes, in milliseconds. */
double cpu_ms(const std::vector<pid_t>& pids);

/** CPU time of one thread, in milliseconds, at the scheduler's resolution. */
double thread_cpu_ms(pid_t pid, pid_t tid);

/** Open file descriptors of these processes together. */
int descriptors(const std::vector<pid_t>& pids);

/** Threads of these processes together. */
int threads(const std::vector<pid_t>& pids);

/** Proportional set size of these processes together, so shared libraries count once. */
double pss_mib(const std::vector<pid_t>& pids);

}  // namespace qs::bench
