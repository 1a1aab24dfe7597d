// The window `main`'s allowed command keys with their entry counts, written out by hand so the
// resolved rules are compared against an independent list rather than against themselves.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qs::access::testing_data {

// Builds the map from the nested per-service lists; std::map keeps the keys sorted, so tests
// iterate them in alphabetical order. The list is rebuilt and returned by value on every call.
inline std::map<std::string, std::size_t> expected_main_keys() {
  // Each count is the number of entries check() is expected to return for that key, e.g. 2 for
  // dialog save and 3 for fs read_text_file.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::size_t>>>> by_service = {
      {"app",
       {{"bundle_type", 1}, {"hostkit_version", 1}, {"identifier", 1}, {"name", 1}, {"register_listener", 1},
        {"remove_listener", 1}, {"version", 1}}},
      {"dialog", {{"message", 1}, {"open", 1}, {"save", 2}}},
      {"event", {{"emit", 1}, {"emit_to", 1}, {"listen", 1}, {"unlisten", 1}}},
      {"fs",
       {{"copy_file", 1}, {"create", 1}, {"exists", 2}, {"fstat", 1}, {"ftruncate", 1}, {"lstat", 1},
        {"mkdir", 3}, {"open", 2}, {"read", 1}, {"read_dir", 2}, {"read_file", 2}, {"read_text_file", 3},
        {"read_text_file_lines", 2}, {"read_text_file_lines_next", 2}, {"remove", 1}, {"rename", 1},
        {"scope-app-index", 1}, {"scope-app-recursive", 1}, {"seek", 1}, {"stat", 1}, {"truncate", 1},
        {"unwatch", 1}, {"watch", 1}, {"write", 2}, {"write_file", 2}, {"write_text_file", 2}}},
      {"image", {{"from_bytes", 1}, {"from_path", 1}, {"new", 1}, {"rgba", 1}, {"size", 1}}},
      {"menu",
       {{"append", 1}, {"create_default", 1}, {"get", 1}, {"insert", 1}, {"is_checked", 1}, {"is_enabled", 1},
        {"items", 1}, {"new", 1}, {"popup", 1}, {"prepend", 1}, {"remove", 1}, {"remove_at", 1},
        {"set_accelerator", 1}, {"set_as_app_menu", 1}, {"set_as_help_menu_for_nsapp", 1},
        {"set_as_window_menu", 1}, {"set_as_windows_menu_for_nsapp", 1}, {"set_checked", 1},
        {"set_enabled", 1}, {"set_icon", 1}, {"set_text", 1}, {"text", 1}}},
      {"opener", {{"open_url", 1}, {"reveal_item_in_dir", 1}}},
      {"path",
       {{"basename", 1}, {"dirname", 1}, {"extname", 1}, {"is_absolute", 1}, {"join", 1}, {"normalize", 1},
        {"resolve", 1}, {"resolve_directory", 1}}},
      {"resources", {{"close", 1}}},
      {"tray",
       {{"get_by_id", 1}, {"new", 1}, {"remove_by_id", 1}, {"set_icon", 1}, {"set_icon_as_template", 1},
        {"set_menu", 1}, {"set_show_menu_on_left_click", 1}, {"set_temp_dir_path", 1}, {"set_title", 1},
        {"set_tooltip", 1}, {"set_visible", 1}}},
      {"webview",
       {{"get_all_webviews", 1}, {"internal_toggle_devtools", 1}, {"webview_position", 1}, {"webview_size", 1}}},
      {"window",
       {{"available_monitors", 1}, {"current_monitor", 1}, {"cursor_position", 1}, {"get_all_windows", 1},
        {"inner_position", 1}, {"inner_size", 1}, {"internal_toggle_maximize", 1}, {"is_always_on_top", 1},
        {"is_closable", 1}, {"is_decorated", 1}, {"is_enabled", 1}, {"is_focused", 1}, {"is_fullscreen", 1},
        {"is_maximizable", 1}, {"is_maximized", 1}, {"is_minimizable", 1}, {"is_minimized", 1},
        {"is_resizable", 1}, {"is_visible", 1}, {"monitor_from_point", 1}, {"outer_position", 1},
        {"outer_size", 1}, {"primary_monitor", 1}, {"scale_factor", 1}, {"theme", 1}, {"title", 1}}},
  };
  // A command name may repeat across services (remove is in both fs and menu) because the service
  // is part of the key.
  std::map<std::string, std::size_t> keys;
  for (const auto& [service, commands] : by_service)
    for (const auto& [command, count] : commands) keys["plugin:" + service + "|" + command] = count;
  return keys;
}

inline const std::vector<std::string>& expected_app_folder_values() {
  static const std::vector<std::string> values = {
      R"({"path":"$APPCONFIG"})",    R"({"path":"$APPCONFIG/**"})", R"({"path":"$APPDATA"})",
      R"({"path":"$APPDATA/**"})",   R"({"path":"$APPLOCALDATA"})", R"({"path":"$APPLOCALDATA/**"})",
      R"({"path":"$APPCACHE"})",     R"({"path":"$APPCACHE/**"})",  R"({"path":"$APPLOG"})",
      R"({"path":"$APPLOG/**"})"};
  return values;
}

}  // namespace qs::access::testing_data
