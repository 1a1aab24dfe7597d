// Lookup and decode of the real asset table, the lookup beside a standard hash map holding the
// same keys. With --dump <folder> it instead writes every stored stream there (for decoding by
// the brotli tool side by side) and prints the byte totals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "assets/asset_store.h"

namespace {

using qs::assets::embedded_asset_table;

// Each iteration looks up every stored key once, and the item count is iterations times records,
// so 1,000 iterations over 50 records report 50,000 lookups, comparable per lookup with the map
// below.
void BM_LookupEveryKey(benchmark::State& state) {
  const auto& table = embedded_asset_table();
  for (auto _ : state)
    for (const auto& record : table.records) benchmark::DoNotOptimize(table.find(record.key));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.records.size()));
}
BENCHMARK(BM_LookupEveryKey);

void BM_MapLookupEveryKey(benchmark::State& state) {
  const auto& table = embedded_asset_table();
  // The map is filled before the timed loop, so only its finds are measured; its keys view the
  // table's own keys, and a repeated key keeps its first record because emplace never replaces.
  std::unordered_map<std::string_view, const qs::assets::AssetRecord*> map;
  for (const auto& record : table.records) map.emplace(record.key, &record);
  for (auto _ : state)
    for (const auto& record : table.records) benchmark::DoNotOptimize(map.find(record.key));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.records.size()));
}
BENCHMARK(BM_MapLookupEveryKey);

void BM_LookupMissingKey(benchmark::State& state) {
  const auto& table = embedded_asset_table();
  // A key absent from the table, timing the miss path one lookup per iteration.
  for (auto _ : state) benchmark::DoNotOptimize(table.find("/assets/not-there-0000.js"));
}
BENCHMARK(BM_LookupMissingKey);

void BM_DecodeWholeTable(benchmark::State& state) {
  const qs::assets::EmbeddedAssets assets(embedded_asset_table());
  // Summed over all iterations, so the byte total covers the whole run and the library reports it
  // as a rate.
  std::int64_t decoded = 0;
  for (auto _ : state) {
    for (const auto& record : embedded_asset_table().records) {
      auto bytes = assets.get(record.key);
      decoded += static_cast<std::int64_t>(bytes->size());
      benchmark::DoNotOptimize(bytes);
    }
  }
  state.SetBytesProcessed(decoded);
}
// Milliseconds, as each iteration decodes every record.
BENCHMARK(BM_DecodeWholeTable)->Unit(benchmark::kMillisecond);

int dump(const char* folder) {
  std::filesystem::create_directories(folder);
  std::size_t stored = 0, decoded = 0, index = 0;
  for (const auto& record : embedded_asset_table().records) {
    // Streams are named by position in record order, 0.br, 1.br and so on, never by key, so a
    // key's slashes make no subfolders.
    std::ofstream out(std::filesystem::path(folder) / (std::to_string(index++) + ".br"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(record.data.data()), static_cast<std::streamsize>(record.data.size()));
    stored += record.data.size();
    // Each stream is also decoded here, giving the decoded total to set beside the brotli tool's
    // output.
    decoded += qs::assets::decode_stream(record.data)->size();
  }
  std::printf("files %zu\nstored_bytes %zu\ndecoded_bytes %zu\n", index, stored, decoded);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before benchmark::Initialize, so the library never sees --dump; any other argument form
  // is passed on to it.
  if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return dump(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
