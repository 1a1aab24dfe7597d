// The framework's asset interface: what the page protocol asks of whatever holds the page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"

namespace qs::core {

class Assets {
 public:
  virtual ~Assets() = default;
  virtual void setup() = 0;
  /// The decoded file for a key, in a buffer the caller owns; nothing when absent or damaged.
  [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  /// Every record in table order, undecoded.
  virtual void for_each(const std::function<void(std::string_view key, std::span<const std::uint8_t> stored)>& visit)
      const = 0;
  /// Script hashes for a page: the table's list followed by that page's own (none here). They
  /// would feed a content-security policy; this program has none, so nothing reads them.
  [[nodiscard]] virtual std::vector<assets::ScriptHash> script_hashes(std::string_view page_key) const = 0;
};

}  // namespace qs::core
