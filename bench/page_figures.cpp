// Figures of the product measured side by side with a baseline in the same run:
//   start to first paint of the setup screen, and idle memory of all processes, against a
//   minimal WebKitGTK window showing the same built page from disk;
//   the cost of one keystroke in a 100,000-word document through the page's whole update path,
//   against the bare editor's transaction on the same document;
//   saveSession with 1,000 stored sessions of 1,000 words, against one plain write of the same
//   JSON through the same file service;
//   a 100 MiB file written through the page, its time against a direct write of the same bytes
//   and the host's peak memory against the body's size.
// Usage: page_figures <page folder> <minimal_webview executable>
#include <unistd.h>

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
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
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

const char* kPrelude = R"(
  const one = (s) => document.querySelector(s);
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // Yields once to the page's task queue, after the work a change scheduled (the redraw) has run.
  const yieldTask = () => new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = () => r(); c.port2.postMessage(0); });
)";

// One keystroke: a one-character transaction into the document, then the page's own work for it
// (the update handler, the statistics over the whole text, the redraw).
const char* kKeystrokes = R"(
  const editor = one('.ProseMirror').editor;
  const paragraph = '<p>' + Array.from({ length: 100 }, (_, i) => 'word' + (i % 37)).join(' ') + '</p>';
  editor.commands.setContent(paragraph.repeat(1000));
  await yieldTask();
  const words = editor.getText().split(/\s+/).filter(Boolean).length;
  const type = async (n) => {
    const t0 = performance.now();
    for (let i = 0; i < n; i++) {
      editor.commands.focus('end');
      editor.view.dispatch(editor.state.tr.insertText('a'));
      await yieldTask();
    }
    return (performance.now() - t0) / n;
  };
  await type(20);
  const whole = await type(200);
  // The bare editor: the same document and transactions with nothing listening.
  editor.off('update');
  editor.off('transaction');
  editor.off('selectionUpdate');
  await type(20);
  const bare = await type(200);
  return [words, whole, bare];
)";

void keystroke_figures() {
  const fs::path home = qs::testing::make_temp_dir("quillstreak-bench");
  ProductProcess product({{}, home, {}, {}, {}});
  product.wait_until_ready();
  product.eval(std::string(kPrelude) + "one('[data-screen=setup] .startBtn').click(); return true;");
  product.wait_for(std::string(kPrelude) + "return !!one('.ProseMirror') && !!one('.ProseMirror').editor;");
  const auto figures = product.eval(std::string(kPrelude) + kKeystrokes, std::chrono::minutes(5));
  const double whole = figures[1], bare = figures[2];
  std::printf("keystroke in a %d-word document, the page's whole update path: %.2f ms "
              "(bare editor transaction %.2f ms), ratio %.2f\n",
              figures[0].get<int>(), whole, bare, whole / bare);
  product.kill_now();
  fs::remove_all(home);
}

void save_figures() {
  const fs::path home = qs::testing::make_temp_dir("quillstreak-bench");
  const fs::path data = home / ".local/share/com.vorn.quillstreak/quillstreak";
  fs::create_directories(data);
  {
    std::string text = "<p>";
    for (int w = 0; w < 1000; ++w) text += "word" + std::to_string(w % 97) + " ";
    text += "</p>";
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < 1000; ++i)
      list.push_back({{"id", "2026-01-01_b" + std::to_string(i)}, {"userId", nullptr},
                      {"createdAt", "2026-01-01T08:00:00.000Z"}, {"wordCount", 1000}, {"text", text}});
    std::ofstream(data / "sessions.json") << list.dump(2);
  }
  ProductProcess product({{}, home, {}, {}, {}});
  product.wait_until_ready();
  product.eval(std::string(kPrelude) + "one('[data-screen=setup] .startBtn').click(); return true;");
  product.wait_for(std::string(kPrelude) + "return !!one('.ProseMirror');");
  product.eval(std::string(kPrelude) +
               "one('.ProseMirror').focus(); document.execCommand('insertText', false, 'the thousand and first'); "
               "await sleep(200); return true;");
  // The save ends with the statistics file, which does not exist before it.
  const auto t0 = Clock::now();
  product.eval(std::string(kPrelude) + "one('.endBtn').click(); return true;");
  while (!fs::exists(data / "stats.json") && Clock::now() - t0 < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double save_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  // One plain write of the same JSON through the same file service, timed in the page.
  const double plain_ms = product.eval(std::string(kPrelude) + R"(
      const bytes = await window.hostBridge.invoke('plugin:fs|read_text_file',
        { path: 'quillstreak/sessions.json', options: { baseDir: 14 } });
      const body = new Uint8Array(bytes);
      const write = () => window.hostBridge.invoke('plugin:fs|write_text_file', body,
        { headers: { path: encodeURIComponent('quillstreak/plain.json'), options: '{"baseDir":14}' } });
      await write();
      const t0 = performance.now();
      await write();
      return performance.now() - t0;)");
  std::printf("saveSession with 1,000 stored sessions of 1,000 words: %.0f ms (one plain write of the same JSON "
              "%.0f ms), ratio %.2f\n",
              save_ms, plain_ms, save_ms / plain_ms);
  product.kill_now();
  fs::remove_all(home);
}

long status_kib(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

// A 100 MiB file written through the page: the time to its answer and the host's peak resident
// memory above its start, against the same bytes written and flushed directly, and the body's size.
void large_write_figures() {
  constexpr int kMiB = 100;
  const fs::path home = qs::testing::make_temp_dir("quillstreak-bench");
  ProductProcess product({{}, home, {}, {}, {}});
  product.wait_until_ready();
  product.eval("await window.hostBridge.invoke('plugin:fs|mkdir', { path: 'quillstreak', options: { baseDir: 14, "
               "recursive: true } }); return true;");
  const long start_kib = status_kib(product.pid(), "VmRSS");
  const double page_ms = product.eval("const body = new Uint8Array(" + std::to_string(kMiB) + " * 1024 * 1024).fill(65);"
                                      "const t0 = performance.now();"
                                      "await window.hostBridge.invoke('plugin:fs|write_text_file', body, { headers: {"
                                      "  path: encodeURIComponent('quillstreak/large.txt'), options: '{\"baseDir\":14}' } });"
                                      "return performance.now() - t0;",
                                      std::chrono::seconds(120));
  const double peak_mib = static_cast<double>(status_kib(product.pid(), "VmHWM") - start_kib) / 1024.0;
  const std::string bytes(static_cast<std::size_t>(kMiB) << 20, 'A');
  const auto t0 = Clock::now();
  {
    std::FILE* file = std::fopen((home / "direct.txt").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    fsync(fileno(file));
    std::fclose(file);
  }
  const double direct_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  std::printf("a %d MiB file written through the page: %.0f ms (the same bytes written and flushed directly %.0f ms), "
              "ratio %.2f\n", kMiB, page_ms, direct_ms, page_ms / direct_ms);
  std::printf("host peak memory above its start during that write: %.0f MiB (the body itself %d MiB), ratio %.2f\n",
              peak_mib, kMiB, peak_mib / kMiB);
  product.kill_now();
  fs::remove_all(home);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: page_figures <page folder> <minimal_webview>\n");
    return 2;
  }
  const fs::path page = fs::absolute(argv[1]), baseline = fs::absolute(argv[2]);
  start_figures(page, baseline);
  keystroke_figures();
  save_figures();
  large_write_figures();
  return 0;
}
