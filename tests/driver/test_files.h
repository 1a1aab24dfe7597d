// Small helpers the host tests share: whole files in and out, and the script helpers that
// page-driving tests put in front of their own page scripts.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "driver/machine_speed.h"

namespace qs::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/// A figure of a process's /proc status in KiB ("VmRSS" now, "VmHWM" at its peak), or -1.
inline long status_kib(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

/// A settings file as the page writes it: the default choices but the sepia theme and
/// `word_goal` words.
inline std::string sepia_settings(int word_goal) {
  return R"({
  "wordGoal": )" + std::to_string(word_goal) + R"(,
  "timeLimit": 25,
  "mode": "pressure",
  "gracePeriod": 10,
  "penaltyStyle": "red",
  "soundStyle": "none",
  "theme": "sepia",
  "fontFamily": "sans",
  "fontSize": 18,
  "allowPause": true,
  "blockInternet": false,
  "autoSave": true
})";
}

/// A page script step (after kPagePrelude): from the setup screen into a session that has taken
/// two words, up to the moment before "End session"; answers what failed on the way.
inline const std::string kStartAndWriteTwoWords = R"(
  if (!(await waitFor(() => !!one('[data-screen=setup] .startBtn')))) return 'no setup screen';
  click('[data-screen=setup] .startBtn');
  if (!(await waitFor(() => !!one('#editor-wrap .ProseMirror')))) return 'no writing screen';
  one('.ProseMirror').focus();
  document.execCommand('insertText', false, 'still here ');
  if (!(await waitFor(() => !!one('.endBtn') && one('.miniBarVal').textContent.startsWith('2 /')))) return 'no words';
)";

/// one, all, byText, click (by selector, optionally with the element's exact text), sleep, and
/// waitFor, which answers whether a test (a function, async or not) came true within `ms`
/// (stretched to this machine): it checks at once and after every change of the document or the
/// focus, and every 50 ms for whatever lies outside the elements. A test that throws has not
/// come true yet.
inline const std::string kPagePrelude = R"(
  const SLOWNESS = )" + std::to_string(slowness()) + R"(;
  const one = (sel) => document.querySelector(sel);
  const all = (sel) => [...document.querySelectorAll(sel)];
  const byText = (sel, text) => all(sel).find((e) => e.textContent.trim() === text);
  const click = (sel, text) => { const e = text === undefined ? one(sel) : byText(sel, text);
                                 if (!e) throw new Error('nothing to click: ' + sel + ' ' + (text ?? '')); e.click(); return true; };
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const waitFor = (test, ms = 10000) => new Promise((resolve) => {
    let done = false, checking = false, again = false;
    const finish = (held) => { done = true; observer.disconnect(); clearInterval(timer); clearTimeout(limit);
                               document.removeEventListener('focusin', check, true); resolve(held); };
    // One check at a time: a change during an async test asks for one more check after it.
    const check = async () => {
      if (done) return;
      if (checking) { again = true; return; }
      checking = true;
      let held = false;
      try { held = Boolean(await test()); } catch { held = false; }
      checking = false;
      if (done) return;
      if (held) finish(true);
      else if (again) { again = false; check(); }
    };
    const observer = new MutationObserver(check);
    observer.observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
    document.addEventListener('focusin', check, true);
    const timer = setInterval(check, 50);
    const limit = setTimeout(() => finish(false), ms * SLOWNESS);
    check();
  });
)";

}  // namespace qs::testing
