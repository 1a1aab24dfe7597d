// Small helpers the host tests share: whole files in and out, and the script helpers that
// page-driving tests put in front of their own page scripts.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qs::testing {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/// one, all, byText, click (by selector, optionally with the element's exact text), sleep and
/// waitFor (polls a test every 50 ms, up to ms, and answers whether it came true).
inline constexpr const char* kPagePrelude = R"(
  const one = (sel) => document.querySelector(sel);
  const all = (sel) => [...document.querySelectorAll(sel)];
  const byText = (sel, text) => all(sel).find((e) => e.textContent.trim() === text);
  const click = (sel, text) => { const e = text === undefined ? one(sel) : byText(sel, text);
                                 if (!e) throw new Error('nothing to click: ' + sel + ' ' + (text ?? '')); e.click(); return true; };
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const waitFor = async (test, ms = 10000) => { for (let t = 0; t < ms; t += 50) { if (test()) return true; await sleep(50); } return false; };
)";

}  // namespace qs::testing
