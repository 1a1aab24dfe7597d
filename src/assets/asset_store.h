// The embedded asset store: the packed table behind the framework's asset interface.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "assets/asset_table.h"
#include "core/assets.h"

namespace qs::assets {

/// Decodes one Brotli stream through 4,096-byte buffers into a fresh buffer; a damaged or
/// truncated stream gives nothing (never partial data).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_stream(std::span<const std::uint8_t> stored);

class EmbeddedAssets final : public core::Assets {
 public:
  explicit EmbeddedAssets(const AssetTable& table) : table_(table) {}

  void setup() override {}
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;
  void for_each(const std::function<void(std::string_view key, std::span<const std::uint8_t> stored)>& visit)
      const override;
  [[nodiscard]] std::vector<ScriptHash> script_hashes(std::string_view page_key) const override;

 private:
  const AssetTable& table_;
};

}  // namespace qs::assets
