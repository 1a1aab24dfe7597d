// What the product costs while the user only looks at it. Idle CPU of all processes on the
// setup screen, whose three penalty previews move, beside a bare WebKitGTK window showing only
// those three animations drawn by their plain rules (the platform's own cost of them); and the
// descriptors and threads of all processes through a stretch of kamikaze, where every grace
// period of idling blows up a word with its boom, beside the same product idle on its setup
// screen over the same stretch.
#include <cstdio>
#include <thread>

#include "figures.h"
#include "processes.h"
#include "series.h"

#ifndef QS_BENCH_PREVIEW_PAGE
#error "QS_BENCH_PREVIEW_PAGE must name the folder of the previews' baseline page"
#endif

namespace qs::bench {

namespace {

using std::chrono::seconds;

struct Idle {
  double cpu_ms_per_s = 0;
  bool seen = false;  // shown and focused: the previews stand still otherwise
};

Idle idle_cpu(Page& page) {
  page.wait_setup_painted();
  std::this_thread::sleep_for(seconds(3));  // start-up work and the prefetch are over
  const bool seen = page.run("return document.visibilityState === 'visible' && document.hasFocus();").get<bool>();
  const auto pids = process_tree(page.process().pid());
  const double before = cpu_ms(pids);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(seconds(5));
  const double spent = cpu_ms(process_tree(page.process().pid())) - before;
  return {spent / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), seen};
}

}  // namespace

void idle_figures(const Setup& setup) {
  Series ours, bare;
  int unseen = 0;
  const auto measure = [&](Series& series, bool bare_window) {
    const auto home = fresh_home();
    {
      Page page(setup, home, bare_window, {}, bare_window ? QS_BENCH_PREVIEW_PAGE : "");
      const Idle idle = idle_cpu(page);
      series.add(idle.cpu_ms_per_s);
      if (!idle.seen) ++unseen;
    }
    std::filesystem::remove_all(home);
  };
  alternate(setup.pairs, [&] { measure(ours, false); }, [&] { measure(bare, true); });
  print_beside("idle CPU of all processes on the setup screen", ours, "bare window, the three previews alone", bare,
               "ms per s", 1);
  std::printf("  goal: ratio <= 1.1; the product's median is %.1f %% of one core%s\n", ours.median() / 10,
              unseen ? " (some windows were not focused: their previews stood still)" : "");
}

namespace {

struct Counts {
  int descriptors = 0, threads = 0;
};

Counts counts(Page& page) {
  const auto pids = process_tree(page.process().pid());
  return {descriptors(pids), threads(pids)};
}

}  // namespace

void kamikaze_figures(const Setup& setup) {
  const auto writing_home = fresh_home(R"({"mode": "kamikaze", "gracePeriod": 5, "timeLimit": 120})");
  const auto idle_home = fresh_home();
  {
    Page writing(setup, writing_home);
    Page idle(setup, idle_home);
    writing.wait_setup_painted();
    idle.wait_setup_painted();
    writing.run(R"(
      one('[data-screen=setup] .startBtn').click();
      await until(() => document.activeElement === one('.ProseMirror'), 30000, 'the focused editor');
      document.execCommand('insertText', false, Array.from({ length: 400 }, (_, i) => 'w' + i).join(' '));
      return true;)");
    const auto words = [&] {
      return writing.run("return one('.ProseMirror').textContent.split(/\\s+/).filter(Boolean).length;").get<int>();
    };
    const int words_at_start = words();
    const int samples = std::max(setup.pairs, setup.kamikaze_minutes * 3);
    const auto interval = std::chrono::milliseconds(setup.kamikaze_minutes * 60000 / samples);
    Series fd_writing, fd_idle, thread_writing, thread_idle;
    Counts first_writing = counts(writing), first_idle = counts(idle);
    Counts last_writing = first_writing, last_idle = first_idle;
    Counts most_writing = first_writing;
    alternate(
        samples,
        [&] {
          std::this_thread::sleep_for(interval);
          const Counts now = counts(writing);
          fd_writing.add(now.descriptors - last_writing.descriptors);
          thread_writing.add(now.threads - last_writing.threads);
          most_writing = {std::max(most_writing.descriptors, now.descriptors), std::max(most_writing.threads, now.threads)};
          last_writing = now;
        },
        [&] {
          const Counts now = counts(idle);
          fd_idle.add(now.descriptors - last_idle.descriptors);
          thread_idle.add(now.threads - last_idle.threads);
          last_idle = now;
        });
    const int booms = words_at_start - words();
    const double seconds_each = std::chrono::duration<double>(interval).count();
    std::printf("kamikaze for %d min (%d words blown up), all processes, sampled every %.0f s:\n", setup.kamikaze_minutes,
                booms, seconds_each);
    print_beside("  descriptors gained per sample", fd_writing, "the same product idle on its setup screen", fd_idle, "", 1);
    std::printf("    descriptors: %d at the start, %d at the end, %d at most (idle product: %d -> %d)\n",
                first_writing.descriptors, last_writing.descriptors, most_writing.descriptors, first_idle.descriptors,
                last_idle.descriptors);
    print_beside("  threads gained per sample", thread_writing, "the same product idle on its setup screen", thread_idle,
                 "", 1);
    std::printf("    threads: %d at the start, %d at the end, %d at most (idle product: %d -> %d)\n", first_writing.threads,
                last_writing.threads, most_writing.threads, first_idle.threads, last_idle.threads);
  }
  std::filesystem::remove_all(writing_home);
  std::filesystem::remove_all(idle_home);
}



}  // namespace qs::bench
