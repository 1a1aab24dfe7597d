// Build-time asset packer: reads the page's build folder, stores every file as one complete Brotli
// stream, and writes the C++ asset table with its perfect-hash index and the script-hash list.
// Keys come from the same build folder the page's references were written into, so they agree.
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/perfect_hash.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;
  std::string raw;
  std::string packed;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool compress(const std::string& raw, std::string& out) {
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  if (size == 0) size = raw.size() + 1024;
  out.resize(size);
  const bool text = raw.find('\0') == std::string::npos;
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                             raw.size(), reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    return false;
  out.resize(size);
  std::string check(raw.size(), '\0');
  std::size_t decoded = check.size();
  return BrotliDecoderDecompress(out.size(), reinterpret_cast<const uint8_t*>(out.data()), &decoded,
                                 reinterpret_cast<uint8_t*>(check.data())) == BROTLI_DECODER_RESULT_SUCCESS &&
         decoded == raw.size() && check == raw;
}

std::string script_hash(const std::string& raw) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(raw.data()), static_cast<gssize>(raw.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(sum, digest, &length);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, length);
  std::string value = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return value;
}

std::string literal(const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(bytes.size() * 4 + bytes.size() / 16);
  std::size_t column = 0;
  for (const unsigned char c : bytes) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
    if (++column == 128) {
      out += "\"\n\"";
      column = 0;
    }
  }
  return out + "\"";
}

std::string c_literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Smallest power-of-two table (at least the key count) and a seed that leaves no collision.
bool find_index(const std::vector<Entry>& entries, std::uint64_t& seed, std::vector<std::int16_t>& slots) {
  std::size_t size = 1;
  while (size < entries.size()) size <<= 1;
  for (;; size <<= 1) {
    for (std::uint64_t s = 1; s < 200000; ++s) {
      std::vector<std::int16_t> table(size, -1);
      bool ok = true;
      for (std::size_t i = 0; i < entries.size() && ok; ++i) {
        auto& slot = table[qs::assets::key_hash(s, entries[i].key) & (size - 1)];
        if (slot != -1) ok = false;
        slot = static_cast<std::int16_t>(i);
      }
      if (ok) {
        seed = s;
        slots = std::move(table);
        return true;
      }
    }
    if (size > 4096) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: asset_packer <page build folder> <output.cpp>\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<Entry> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_regular_file()) continue;
    std::string key = "/" + fs::relative(it->path(), root).generic_string();
    entries.push_back({std::move(key), read_file(it->path()), {}});
  }
  if (ec || entries.empty()) {
    std::fprintf(stderr, "asset_packer: no page files in %s\n", argv[1]);
    return 1;
  }
  if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.key == "/index.html"; })) {
    std::fprintf(stderr, "asset_packer: %s has no index.html\n", argv[1]);
    return 1;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (auto& e : entries) {
    if (!compress(e.raw, e.packed)) {
      std::fprintf(stderr, "asset_packer: cannot compress %s\n", e.key.c_str());
      return 1;
    }
  }
  std::uint64_t seed = 0;
  std::vector<std::int16_t> slots;
  if (!find_index(entries, seed, slots)) {
    std::fprintf(stderr, "asset_packer: no perfect hash found\n");
    return 1;
  }

  std::string out =
      "// Generated by asset_packer from the page's build folder; do not edit.\n"
      "#include \"assets/asset_table.h\"\n\nnamespace qs::assets {\nnamespace {\n\n";
  for (std::size_t i = 0; i < entries.size(); ++i)
    out += "const char data" + std::to_string(i) + "[] =\n" + literal(entries[i].packed) + ";\n\n";
  out += "const AssetRecord records[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(i);
    out += "  {" + c_literal(entries[i].key) + ", {reinterpret_cast<const std::uint8_t*>(data" + n + "), sizeof data" +
           n + " - 1}},\n";
  }
  out += "};\n\nconst std::int16_t slots[] = {";
  for (std::size_t i = 0; i < slots.size(); ++i) out += (i ? ", " : "") + std::to_string(slots[i]);
  out += "};\n\nconst ScriptHash script_hashes[] = {\n";
  std::size_t scripts = 0;
  for (const auto& e : entries) {
    if (e.key.size() > 3 && e.key.compare(e.key.size() - 3, 3, ".js") == 0) {
      out += "  {HashKind::Script, " + c_literal(script_hash(e.raw)) + "},\n";
      ++scripts;
    }
  }
  if (scripts == 0) out += "  {HashKind::Script, \"\"},\n";
  out += "};\n\n}  // namespace\n\n";
  out += "const AssetTable& embedded_asset_table() {\n"
         "  static const AssetTable table{records, " + std::to_string(seed) + "ull, slots, {script_hashes, " +
         std::to_string(scripts) + "}, {}};\n  return table;\n}\n\n}  // namespace qs::assets\n";

  std::ofstream o(argv[2], std::ios::binary);
  o << out;
  if (!o) return 1;
  std::size_t raw = 0, packed = 0;
  for (const auto& e : entries) raw += e.raw.size(), packed += e.packed.size();
  std::printf("asset_packer: %zu files, %zu bytes stored for %zu decoded\n", entries.size(), packed, raw);
  return 0;
}
