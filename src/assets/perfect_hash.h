// The hash behind the asset table's index. The packer searches, at build time, for a seed under
// which every key lands in its own slot; the host then finds a key with one hash, one slot read
// and one key comparison.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qs::assets {

constexpr std::uint64_t key_hash(std::uint64_t seed, std::string_view key) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull ^ (seed * 0x9e3779b97f4a7c15ull);
  for (const char c : key) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  // Final mix so that keys sharing a long prefix still spread over the low bits.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

struct PerfectIndex {
  std::uint64_t seed = 0;
  std::vector<std::int16_t> slots;  // power-of-two length; -1 marks an empty slot
};

/// Searches the smallest power-of-two table (at least as long as `keys`) and a seed under which
/// no two keys share a slot. Build-time only.
template <typename Keys>
std::optional<PerfectIndex> find_perfect_index(const Keys& keys) {
  std::size_t size = 1;
  while (size < keys.size()) size <<= 1;
  for (; size <= 4096; size <<= 1) {
    for (std::uint64_t seed = 1; seed < 200000; ++seed) {
      std::vector<std::int16_t> table(size, -1);
      bool ok = true;
      for (std::size_t i = 0; i < keys.size() && ok; ++i) {
        auto& slot = table[key_hash(seed, keys[i]) & (size - 1)];
        if (slot != -1) ok = false;
        slot = static_cast<std::int16_t>(i);
      }
      if (ok) return PerfectIndex{seed, std::move(table)};
    }
  }
  return std::nullopt;
}

}  // namespace qs::assets
