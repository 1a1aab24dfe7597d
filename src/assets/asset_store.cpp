/*
 * Serves the packed asset table through the framework's asset interface. get finds a record by
 * exact key and Brotli-decodes its bytes. for_each hands out the stored, still compressed bytes.
 * script_hashes joins the table-wide script hashes with those listed for one page.
 */
#include "assets/asset_store.h"

#include <brotli/decode.h>

#include <memory>

namespace qs::assets {

std::optional<std::vector<std::uint8_t>> decode_stream(std::span<const std::uint8_t> stored) {
  constexpr std::size_t kBuffer = 4096;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out;
  // The compressed size is only a first guess at the output size; the vector grows as chunks
  // arrive.
  out.reserve(stored.size());
  std::uint8_t in_buffer[kBuffer];
  std::uint8_t out_buffer[kBuffer];
  std::size_t consumed = 0;
  std::size_t available_in = 0;
  const std::uint8_t* next_in = in_buffer;
  for (;;) {
    // Input is refilled only after the decoder has taken every byte of the previous chunk, at most
    // 4,096 bytes at a time.
    if (available_in == 0 && consumed < stored.size()) {
      const std::size_t n = std::min(kBuffer, stored.size() - consumed);
      std::copy_n(stored.data() + consumed, n, in_buffer);
      consumed += n;
      available_in = n;
      next_in = in_buffer;
    }
    std::size_t available_out = kBuffer;
    std::uint8_t* next_out = out_buffer;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Output from this round is kept before the result is examined, including on
    // NEEDS_MORE_OUTPUT, where the loop runs again with a fresh 4,096-byte window.
    out.insert(out.end(), out_buffer, next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the record is not one complete stream.
        if (available_in != 0 || consumed != stored.size()) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stored.size() && available_in == 0) return std::nullopt;  // truncated
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(std::string_view key) const {
  const AssetRecord* record = table_.find(key);
  if (!record) return std::nullopt;
  return decode_stream(record->data);
}

void EmbeddedAssets::for_each(
    const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit) const {
  for (const auto& record : table_.records) visit(record.key, record.data);
}

std::vector<ScriptHash> EmbeddedAssets::script_hashes(std::string_view page_key) const {
  // Table-wide hashes come first, then those of each page entry whose key equals page_key; an
  // unknown page gets only the table-wide list.
  std::vector<ScriptHash> hashes(table_.script_hashes.begin(), table_.script_hashes.end());
  for (const auto& page : table_.page_hashes)
    if (page.page_key == page_key) hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
  return hashes;
}

}  // namespace qs::assets
