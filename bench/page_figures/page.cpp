/*
 * Starts a program under measurement with the page driver and the figures' probe, runs page
 * scripts in it and ends it together with its helper processes. The constructor picks the product
 * or, for a bare window, the baseline executable, and adds the probe and moving previews to the
 * caller's environment. Each script passed to run gets the probe's helpers in scope.
 * wait_setup_painted keeps asking until the setup mark exists, and the destructor kills the whole
 * process tree. fresh_home and page_data place a settings file where the product's page keeps its
 * data.
 */
#include "page.h"

#include <signal.h>

#include <stdexcept>
#include <thread>

#include "processes.h"
#include "driver/test_files.h"

#ifndef QS_BENCH_PROBE
#error "QS_BENCH_PROBE must name the figures' probe script"
#endif

namespace qs::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The system clock, not a steady one, so that started_at and the probe's marks share one time base
// and can be subtracted.
double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

fs::path fresh_home(const std::string& settings_json) {
  const fs::path home = testing::make_temp_dir("quillstreak-bench");
  // With empty settings no settings.json is written at all.
  if (!settings_json.empty()) testing::write_text(page_data(home) / "settings.json", settings_json);
  return home;
}

fs::path page_data(const fs::path& home) { return home / ".local/share/com.vorn.quillstreak/quillstreak"; }

Page::Page(const Setup& setup, const fs::path& home, bool bare_window, std::map<std::string, std::string> env,
           const fs::path& bare_folder) {
  // Set after the caller's environment is moved in, so these two keys replace any the caller
  // passed under the same names.
  env["QS_DRIVER_START_SCRIPT"] = QS_BENCH_PROBE;
  env["QS_DRIVER_PREVIEWS"] = "move";  // the figures are the product's as the writer runs it
  testing::ProductProcess::Options options{setup.product, home, {}, std::move(env), {}};
  if (bare_window) {
    options.executable = setup.baseline;
    // The baseline gets the page folder as its only argument; home and environment stay those of
    // the product.
    options.args = {(bare_folder.empty() ? setup.page : bare_folder).string()};
  }
  // Taken just before the start, so every mark the page later records is at or after it.
  started_at_ = wall_ms();
  process_ = std::make_unique<testing::ProductProcess>(std::move(options));
}

Page::~Page() {
  // The tree is read before anything is killed: once the root has ended, its children are no
  // longer found below its pid.
  const auto pids = process_tree(process_->pid());
  process_->kill_now();
  for (pid_t pid : pids) ::kill(pid, SIGKILL);
  // One deadline shared by all pids, so the whole wait is at most 5 s however many processes there
  // are.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  for (pid_t pid : pids)
    while (running(pid) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

nlohmann::json Page::run(const std::string& body, std::chrono::milliseconds timeout) {
  const std::string script =
      "if (!window.__bench) throw new Error('the figures probe is missing from the page');"
      "const { one, frames, until, marks, requests, bodies, intervals } = window.__bench;\n" +
      body;
  return process_->eval(script, timeout);
}

double Page::wait_setup_painted(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  std::string last_error = "no answer";
  while (Clock::now() < deadline) {
    // A zero wait only polls; a program that has already ended fails at once with its exit code
    // instead of using up the timeout.
    if (const auto code = process_->wait_exit(std::chrono::milliseconds(0)))
      throw std::runtime_error("the program ended before its setup screen was painted, with code " +
                               std::to_string(*code));
    try {
      // The page may still be loading (or not yet be the page): each attempt waits a little in
      // the page itself and is simply made again when the document was not the final one yet.
      const auto painted = run("await until(() => marks.setupPainted, 2000, 'the setup screen'); return marks.setupPainted;",
                               std::chrono::seconds(10));
      if (painted.is_number()) return painted.get<double>();
    } catch (const std::exception& error) {
      last_error = error.what();
    }
    // A short pause between attempts, so a page that answers with an error at once is not asked in
    // a tight loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("the setup screen was not painted: " + last_error);
}

}  // namespace qs::bench
