// The read-only table of embedded page files, as the build-time packer generates it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qs::assets {

struct AssetRecord {
  std::string_view key;                // "/index.html", "/assets/index-….js", …
  std::span<const std::uint8_t> data;  // one complete Brotli stream
};

enum class HashKind : std::uint8_t { Script = 0 };

struct ScriptHash {
  HashKind kind;
  std::string_view value;  // "'sha256-" + Base64 of the decoded script's digest + "'"
};

struct PageHashes {
  std::string_view page_key;
  std::span<const ScriptHash> hashes;
};

struct AssetTable {
  std::span<const AssetRecord> records;
  std::uint64_t seed;                   // of the perfect hash
  std::span<const std::int16_t> slots;  // power-of-two length; -1 marks an empty slot
  std::span<const ScriptHash> script_hashes;
  std::span<const PageHashes> page_hashes;  // per-page inline-script hashes (none)

  /// The record whose key has exactly these bytes, or nothing.
  [[nodiscard]] const AssetRecord* find(std::string_view key) const noexcept;
};

/// The table compiled into this executable.
[[nodiscard]] const AssetTable& embedded_asset_table();

}  // namespace qs::assets
