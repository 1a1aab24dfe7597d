// A 100 MiB file written through the page: the time to its answer beside the same bytes written
// and flushed directly, and the host's peak resident memory above its start during the write
// beside the body's own size. Each round is a fresh product, so that its peak is the write's.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "figures.h"
#include "series.h"

namespace qs::bench {

namespace {

constexpr int kMiB = 100;
using Clock = std::chrono::steady_clock;

long status_kib(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

}  // namespace

void write_figures(const Setup& setup) {
  Series page_ms, direct_ms, peak_mib, body_mib;
  const std::string bytes(static_cast<std::size_t>(kMiB) << 20, 'A');
  alternate(
      setup.pairs,
      [&] {
        const auto home = fresh_home();
        {
          Page product(setup, home);
          product.wait_setup_painted();
          product.run("await window.hostBridge.invoke('plugin:fs|mkdir', { path: 'quillstreak', options: { baseDir: 14, "
                      "recursive: true } }); return true;");
          const pid_t pid = product.process().pid();
          const long start_kib = status_kib(pid, "VmRSS");
          page_ms.add(product
                          .run("const body = new Uint8Array(" + std::to_string(kMiB) + " * 1024 * 1024).fill(65);"
                               "const t0 = performance.now();"
                               "await window.hostBridge.invoke('plugin:fs|write_text_file', body, { headers: {"
                               "  path: encodeURIComponent('quillstreak/large.txt'), options: '{\"baseDir\":14}' } });"
                               "return performance.now() - t0;")
                          .get<double>());
          peak_mib.add(static_cast<double>(status_kib(pid, "VmHWM") - start_kib) / 1024.0);
          body_mib.add(kMiB);
        }
        std::filesystem::remove_all(home);
      },
      [&] {
        const auto home = fresh_home();
        const auto t0 = Clock::now();
        std::FILE* file = std::fopen((home / "direct.txt").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
        fsync(fileno(file));
        std::fclose(file);
        direct_ms.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::filesystem::remove_all(home);
      });
  print_beside("a " + std::to_string(kMiB) + " MiB file written through the page", page_ms,
               "the same bytes written and flushed directly", direct_ms, "ms");
  print_beside("  host peak memory above its start during that write", peak_mib, "the body itself", body_mib, "MiB");
}

}  // namespace qs::bench
