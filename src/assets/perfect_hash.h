// The hash behind the asset table's index. The packer searches, at build time, for a seed under
// which every key lands in its own slot; the host then finds a key with one hash, one slot read
// and one key comparison.
#pragma once

#include <cstdint>
#include <string_view>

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

}  // namespace qs::assets
