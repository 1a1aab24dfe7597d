// Start-up with Mesa's shader cache warm against the same start with the cache switched off:
// start to first paint of the setup screen, in alternating rounds (warm, off, warm, off …) in
// one home, so that every other cache is equally warm for both.
// Usage: shader_cache_figures [pairs]   (on a display; bench/run.sh runs it on a private one)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "driver/product_process.h"

namespace {

namespace fs = std::filesystem;
using qs::testing::ProductProcess;
using Clock = std::chrono::steady_clock;

const char* kSetupPainted =
    "if (!document.querySelector('[data-screen=\"setup\"] .startBtn')) return false;"
    "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "return true;";

double start_to_paint_ms(const fs::path& home, std::map<std::string, std::string> env) {
  const auto t0 = Clock::now();
  env["QS_DRIVER_PREVIEWS"] = "move";  // the first paint as the writer sees it, previews moving
  ProductProcess process({{}, home, {}, std::move(env), {}});
  double painted = -1;
  while (Clock::now() - t0 < std::chrono::seconds(60)) {
    try {
      if (process.eval(kSetupPainted) == true) {
        painted = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        break;
      }
    } catch (const std::exception&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  process.command({{"cmd", "close"}});
  process.wait_exit(std::chrono::seconds(30));
  return painted;
}

struct Spread {
  double median, low, high;
};
Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
  unsetenv("MESA_SHADER_CACHE_DISABLE");
  const fs::path home = qs::testing::make_temp_dir("quillstreak-cache-bench");
  // The first start fills the cache (and every other one); it is not counted.
  start_to_paint_ms(home, {});
  const bool cached = fs::exists(home / ".cache/mesa_shader_cache");
  std::vector<double> warm, off;
  for (int i = 0; i < pairs; ++i) {
    warm.push_back(start_to_paint_ms(home, {}));
    off.push_back(start_to_paint_ms(home, {{"MESA_SHADER_CACHE_DISABLE", "true"}}));
  }
  fs::remove_all(home);
  const Spread w = spread(warm), o = spread(off);
  std::printf("start to first paint, Mesa shader cache warm: median %.0f ms (%.0f–%.0f over %d starts)%s\n", w.median,
              w.low, w.high, pairs, cached ? "" : " [no cache was written: this machine's GL does not use it]");
  std::printf("start to first paint, Mesa shader cache off:  median %.0f ms (%.0f–%.0f over %d starts)\n", o.median,
              o.low, o.high, pairs);
  std::printf("ratio off / warm: %.2f\n", o.median / w.median);
  return 0;
}
