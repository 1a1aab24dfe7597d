// A small asset table built in memory for tests, with the same index the packer generates.
#pragma once

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "assets/asset_table.h"
#include "assets/perfect_hash.h"

namespace qs::assets::testing {

inline std::vector<std::uint8_t> brotli(const std::string& raw) {
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
  std::vector<std::uint8_t> out(size);
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const std::uint8_t*>(raw.data()), &size, out.data());
  out.resize(size);
  return out;
}

class TestTable {
 public:
  /// Each file's stored data is its Brotli stream, or exactly `stored` when given.
  struct File {
    std::string key;
    std::string content;
    std::vector<std::uint8_t> stored;
  };

  explicit TestTable(std::vector<File> files) : files_(std::move(files)) {
    std::vector<std::string> keys;
    for (auto& f : files_) {
      if (f.stored.empty()) f.stored = brotli(f.content);
      keys.push_back(f.key);
    }
    index_ = *find_perfect_index(keys);
    for (const auto& f : files_) records_.push_back({f.key, f.stored});
    table_ = AssetTable{records_, index_.seed, index_.slots, {}, {}};
  }
  const AssetTable& table() const { return table_; }

 private:
  std::vector<File> files_;
  std::vector<AssetRecord> records_;
  PerfectIndex index_;
  AssetTable table_{};
};

}  // namespace qs::assets::testing
