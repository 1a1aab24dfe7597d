// The page's memory through long writing sessions. One product per mode (zen, pressure with a
// penalty and a danger sound, kamikaze), each on a display of its own so that the display's own
// keys reach it: every 30 s thirty words are typed, as a writer would, and every minute the
// engine collects the page's script heap and the web process's memory is read. Beside them the
// same product idle on its setup screen (in view, so its previews move), sampled the same way.
// All of them run at once, so the figure takes its minutes once, not once per mode.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "figures.h"
#include "processes.h"
#include "series.h"

namespace qs::bench {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

/** A private Xvfb server; the server picks a free display number itself. */
class PrivateDisplay {
 public:
  PrivateDisplay() {
    // A server can name a display and then find it locked by a server this process cannot
    // reach (another test's, in a namespace of its own); it ends then, and the next try
    // moves on.
    for (int attempt = 0; attempt < 10; ++attempt)
      if (start()) return;
    throw std::runtime_error("no private display could be started");
  }
  ~PrivateDisplay() { stop(); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& name() const { return name_; }

  /** Runs an xdotool command on this display; true when it succeeded. */
  bool xdotool(const std::string& arguments) const {
    return std::system(("DISPLAY=" + name_ + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
  }

 private:
  bool start() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe for Xvfb");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 3);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string line;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
    name_ = ":" + line;
    if (c == '\n' && !line.empty() && xdotool("getmouselocation")) return true;
    stop();
    return false;
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string name_;
};

// A process's own memory is its anonymous resident memory (heaps, script heap, decoded media,
// backing stores): unlike its share of the libraries it maps, it does not change with how many
// other processes map them.
struct Sample {
  double minute = 0, web_anon = 0, web_rss = 0, host_anon = 0;
  int descriptors = 0, threads = 0;
};

/** A "Name: N kB" line of /proc/<pid>/status, in MiB. */
double status_mib(pid_t pid, const char* field) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!status) return 0;
  char line[256];
  double kib = 0;
  const std::string format = std::string(field) + ": %lf";
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, format.c_str(), &kib) == 1) break;
  std::fclose(status);
  return kib / 1024;
}

/** Least-squares slope of the page's memory over the samples from `from` on, in MiB per minute. */
double slope(const std::vector<Sample>& samples, std::size_t from) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = from; i < samples.size(); ++i) {
    const double x = samples[i].minute, y = samples[i].web_anon;
    n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  const double d = n * sxx - sx * sx;
  return n < 2 || d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// Words a writer might type; none of them starts a typed pattern of the editor.
constexpr const char* kWords[] = {"the", "quiet", "river", "kept", "its", "promise", "while", "every", "lantern",
                                  "along", "harbour", "swayed", "under", "a", "patient", "sky", "and", "nobody",
                                  "stopped", "writing"};

std::string thirty_words(int batch) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += std::string(kWords[(batch * 7 + i * 3) % 20]) + " ";
  return text;
}

/** One product through the whole stretch: typing (unless idle) and a sample every minute. */
class Run {
 public:
  Run(const Setup& setup, std::string name, const std::string& settings, bool writes)
      : name_(std::move(name)), writes_(writes), home_(fresh_home(settings)) {
    // The collector's preload and extension give the page a collection on demand.
    std::map<std::string, std::string> env{
        {"DISPLAY", display_.name()},
        {"LD_PRELOAD", testing::driver_library().string() + ":" QS_BENCH_COLLECTOR_PRELOAD},
        {"QS_BENCH_WEB_EXTENSIONS", QS_BENCH_WEB_EXTENSIONS}};
    page_ = std::make_unique<Page>(setup, home_, false, std::move(env));
  }
  ~Run() {
    page_.reset();
    std::filesystem::remove_all(home_);
  }

  const std::string& name() const { return name_; }
  const std::vector<Sample>& samples() const { return samples_; }
  int words() {
    return page_
        ->run("const e = one('.ProseMirror'); return e ? e.editor.getText().split(/\\s+/).filter(Boolean).length : 0;")
        .get<int>();
  }
  int typed_batches() const { return batches_; }

  void start() {
    page_->wait_setup_painted();
    web_ = find_process(page_->process().pid(), "WebKitWebProces");
    if (web_ < 0) throw std::runtime_error(name_ + ": no web process");
    if (!page_->run("return typeof __collectGarbage === 'function';").get<bool>())
      throw std::runtime_error(name_ + ": the page cannot collect on demand (no collector extension)");
    if (!writes_) return;
    page_->run(R"(
      one('[data-screen=setup] .startBtn').click();
      await until(() => document.activeElement === one('.ProseMirror'), 30000, 'the focused editor');
      return true;)");
    // No window manager: the keyboard goes to the window under the pointer.
    display_.xdotool("mousemove 640 500");
  }

  /** Every 30 s thirty words; a sample at every whole minute, before that minute's words. A
   *  failure ends this run only, and is told with its figures. */
  void go(Clock::time_point t0, int minutes) {
    try {
      for (int tick = 0; tick <= minutes * 2; ++tick) {
        std::this_thread::sleep_until(t0 + seconds(30 * tick));
        if (tick % 2 == 0) sample(tick / 2.0);
        if (writes_ && tick < minutes * 2) type(tick);
      }
    } catch (const std::exception& error) {
      failure_ = error.what();
    }
  }
  const std::string& failure() const { return failure_; }

 private:
  void type(int batch) {
    std::string text = thirty_words(batch);
    if (batch % 4 == 3) text += "\n";  // a new paragraph now and then
    if (display_.xdotool("type --delay 40 -- '" + text + "'")) ++batches_;
  }

  void sample(double minute) {
    // Twice, with a pause: objects kept alive only by the first collection's own bookkeeping
    // (finalisers, weak maps) go with the second.
    page_->run("__collectGarbage(); await new Promise((r) => setTimeout(r, 500)); __collectGarbage(); return true;");
    std::this_thread::sleep_for(seconds(1));
    const auto all = process_tree(page_->process().pid());
    samples_.push_back({minute, status_mib(web_, "RssAnon"), status_mib(web_, "VmRSS"),
                        status_mib(page_->process().pid(), "RssAnon"), descriptors(all), threads(all)});
  }

  std::string name_;
  bool writes_;
  std::filesystem::path home_;
  PrivateDisplay display_;
  std::unique_ptr<Page> page_;
  pid_t web_ = -1;
  int batches_ = 0;
  std::vector<Sample> samples_;
  std::string failure_;
};

void report(Run& run, const Run& idle) {
  const auto& s = run.samples();
  if (!run.failure().empty()) std::printf("  %s ended early: %s\n", run.name().c_str(), run.failure().c_str());
  if (s.size() < 2) return;
  // The first minutes hold the first use of every code path and cache; the second half tells
  // whether what is left still grows.
  const std::size_t warm = std::min<std::size_t>(5, s.size() / 3), half = s.size() / 2;
  Series gains, idle_gains;
  for (std::size_t i = warm + 1; i < s.size(); ++i) gains.add(s[i].web_anon - s[i - 1].web_anon);
  for (std::size_t i = warm + 1; i < idle.samples().size(); ++i)
    idle_gains.add(idle.samples()[i].web_anon - idle.samples()[i - 1].web_anon);
  int words = -1;
  try {
    words = run.words();
  } catch (const std::exception&) {
    // told as -1: the page no longer answers
  }
  std::printf("  %s (%d batches typed, %d words in the text at the end):\n", run.name().c_str(), run.typed_batches(),
              words);
  std::printf("    web process's own memory after collection: %.1f MiB at minute 0, %.1f at minute %zu, %.1f at "
              "minute %.0f (all resident memory %.1f -> %.1f MiB)\n",
              s.front().web_anon, s[warm].web_anon, warm, s.back().web_anon, s.back().minute, s.front().web_rss,
              s.back().web_rss);
  std::printf("    slope from minute %zu: %.3f MiB/min; over the second half: %.3f MiB/min | idle product: %.3f and "
              "%.3f MiB/min\n",
              warm, slope(s, warm), slope(s, half), slope(idle.samples(), warm), slope(idle.samples(), half));
  print_beside("    gain per minute", gains, "idle product", idle_gains, "MiB", 2);
  std::printf("    host's own memory %.1f -> %.1f MiB; all processes: descriptors %d -> %d, threads %d -> %d\n",
              s.front().host_anon, s.back().host_anon, s.front().descriptors, s.back().descriptors, s.front().threads,
              s.back().threads);
  std::printf("    series (minute: MiB):");
  for (const auto& x : s) std::printf(" %.0f:%.1f", x.minute, x.web_anon);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

void memory_figures(const Setup& setup) {
  // No card opens within the stretch (goal and time limit out of reach), so what is measured is
  // writing itself; the grace period leaves each half-minute's idle part long enough for a full
  // ramp in pressure and for a strike in kamikaze.
  const std::string common = R"("timeLimit": 600, "wordGoal": 100000, "gracePeriod": 5)";
  std::vector<std::unique_ptr<Run>> runs;
  runs.push_back(std::make_unique<Run>(setup, "zen", R"({"mode": "zen", )" + common + "}", true));
  runs.push_back(std::make_unique<Run>(
      setup, "pressure, penalty " + setup.memory_penalty + ", sound " + setup.memory_sound,
      R"({"mode": "pressure", "penaltyStyle": ")" + setup.memory_penalty + R"(", "soundStyle": ")" + setup.memory_sound +
          R"(", )" + common + "}",
      true));
  runs.push_back(std::make_unique<Run>(setup, "kamikaze", R"({"mode": "kamikaze", )" + common + "}", true));
  Run idle(setup, "idle on the setup screen", "", false);
  for (auto& run : runs) run->start();
  idle.start();

  const auto t0 = Clock::now() + seconds(2);
  std::vector<std::thread> threads;
  for (auto& run : runs) threads.emplace_back([&, r = run.get()] { r->go(t0, setup.memory_minutes); });
  idle.go(t0, setup.memory_minutes);
  for (auto& thread : threads) thread.join();

  std::printf("page memory over %d min of writing, 30 words typed every 30 s, sampled every minute after a forced "
              "collection of the page's script heap:\n",
              setup.memory_minutes);
  for (auto& run : runs) report(*run, idle);
  const auto& s = idle.samples();
  if (!idle.failure().empty()) std::printf("  the idle product ended early: %s\n", idle.failure().c_str());
  if (!s.empty()) {
    std::printf("  idle product, web process's own memory (minute: MiB):");
    for (const auto& x : s) std::printf(" %.0f:%.1f", x.minute, x.web_anon);
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace qs::bench
