// The one reading of a command name as the page sends it: "plugin:<service>|<command>" names a
// service's command, split at the first "|" after the prefix (no "|": the command is empty);
// any other name is an application command.
#pragma once

#include <string_view>

namespace qs::core {

inline constexpr std::string_view kServicePrefix = "plugin:";

struct CommandName {
  bool names_service = false;
  std::string_view service;  // empty for an application command
  std::string_view command;  // the whole name for an application command
};

/// The parts point into `name`.
[[nodiscard]] constexpr CommandName parse_command_name(std::string_view name) noexcept {
  if (!name.starts_with(kServicePrefix)) return {false, {}, name};
  name.remove_prefix(kServicePrefix.size());
  const auto bar = name.find('|');
  if (bar == std::string_view::npos) return {true, name, {}};
  return {true, name.substr(0, bar), name.substr(bar + 1)};
}

}  // namespace qs::core
