// Start-up: the setup screen's first paint and the idle memory, each beside a bare WebKitGTK
// window showing the same built page; the script the page parses before that paint; and
// "Start writing" to the editor's focus once the writing screen's script has been prefetched.
#include <cstdio>
#include <filesystem>
#include <set>
#include <thread>

#include "figures.h"
#include "processes.h"
#include "series.h"

namespace qs::bench {

namespace {

namespace fs = std::filesystem;

// The page's main script before it was split; the goal for the setup screen is 0.4 times it.
constexpr long long kReferenceMainScript = 977729;

struct Scripts {
  long long before_paint = 0;
  std::set<std::string> names;
  std::set<std::string> prefetched;  // requested after the paint and arrived
};

std::string file_of(const std::string& uri) {
  const auto host = uri.find("://");
  const auto path = uri.find('/', host == std::string::npos ? 0 : host + 3);
  return path == std::string::npos ? "" : uri.substr(path + 1);
}

/** Which scripts the page had requested before `painted`, from the driver's resource log. */
Scripts scripts_before(Page& page, const fs::path& folder, double painted) {
  Scripts scripts;
  const auto loads = page.process().command({{"cmd", "resources"}})["value"];
  for (const auto& load : loads) {
    const std::string file = file_of(load["uri"]);
    if (!file.ends_with(".js")) continue;
    const double started = load["started_us"].get<double>() / 1000.0;
    if (started <= painted) {
      scripts.before_paint += static_cast<long long>(fs::file_size(folder / file));
      scripts.names.insert(fs::path(file).filename().string());
    } else if (load["finished_us"].get<double>() > 0) {
      scripts.prefetched.insert(fs::path(file).filename().string());
    }
  }
  return scripts;
}

double idle_memory(Page& page) {
  std::this_thread::sleep_for(std::chrono::seconds(3));
  return pss_mib(process_tree(page.process().pid()));
}

}  // namespace

void start_figures(const Setup& setup) {
  Series ours_paint, base_paint, ours_memory, base_memory, start_writing;
  Scripts scripts;
  alternate(
      setup.pairs,
      [&] {
        const fs::path home = fresh_home();
        {
          Page product(setup, home);
          const double painted = product.wait_setup_painted();
          ours_paint.add(painted - product.started_at());
          ours_memory.add(idle_memory(product));
          scripts = scripts_before(product, setup.page, painted);
          start_writing.add(product
                                .run("await frames(2); const t0 = performance.now(); one('[data-screen=setup] .startBtn').click();"
                                     "const focused = await until(() => document.activeElement === one('.ProseMirror'), 30000,"
                                     "  'the focused editor'); return focused - t0;")
                                .get<double>());
        }
        fs::remove_all(home);
      },
      [&] {
        const fs::path home = fresh_home();
        {
          Page bare(setup, home, true);
          base_paint.add(bare.wait_setup_painted() - bare.started_at());
          base_memory.add(idle_memory(bare));
        }
        fs::remove_all(home);
      });
  print_beside("start to the painted setup screen", ours_paint, "bare window, same page", base_paint, "ms");
  print_beside("idle memory of all processes (PSS), 3 s after the paint", ours_memory, "bare window, same page",
               base_memory, "MiB", 1);
  const auto joined = [](const std::set<std::string>& set) {
    std::string text;
    for (const auto& name : set) text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? std::string("none") : text;
  };
  const std::string names = joined(scripts.names);
  std::printf("script parsed before the setup screen is painted: %s bytes in %zu files (%s) | goal <= %s bytes "
              "(0.4 x %s) | ratio to the reference %.2f\n",
              grouped(scripts.before_paint).c_str(), scripts.names.size(), names.c_str(),
              grouped(kReferenceMainScript * 4 / 10).c_str(), grouped(kReferenceMainScript).c_str(),
              static_cast<double>(scripts.before_paint) / static_cast<double>(kReferenceMainScript));
  print_against("\"Start writing\" to the focused editor, 3 s after the paint (scripts requested after the paint: " +
                    joined(scripts.prefetched) + ")",
                start_writing, "<= 100 ms", "ms");
}

}  // namespace qs::bench
