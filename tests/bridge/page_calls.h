// Page script that sends one request through the page's bridge and hands back the answer as
// {ok, value} or {ok: false, error}, with byte answers decoded as UTF-8 text.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qs::testing {

inline std::string call(const std::string& command, const std::string& args_js,
                        const std::string& options_js = "undefined") {
  return "try {"
         "  const v = await window.hostBridge.invoke(" +
         nlohmann::json(command).dump() + ", " + args_js + ", " + options_js +
         ");"
         "  return { ok: true, value: v instanceof ArrayBuffer ? new TextDecoder().decode(v) : v };"
         "} catch (e) { return { ok: false, error: String(e) }; }";
}

/// A file write as the page's file wrappers send it: the text as a raw body, path and options
/// as headers.
inline std::string raw_write(const std::string& command, const std::string& path, const std::string& text,
                             const std::string& options = R"({"baseDir":14})") {
  return call(command, "new TextEncoder().encode(" + nlohmann::json(text).dump() + ")",
              "{ headers: { path: encodeURIComponent(" + nlohmann::json(path).dump() +
                  "), options: " + nlohmann::json(options).dump() + " } }");
}

}  // namespace qs::testing
