/*
 * Picks a response content type for an embedded file. sniff_content_type walks a fixed list of
 * byte signatures, each tested at its own offset, and then falls back to an MPEG audio frame test.
 * content_type_for_extension maps a path's last extension. content_type_for prefers the sniffed
 * type unless the path ends in ".svg".
 */
#include "assets/content_type.h"

#include <algorithm>
#include <array>

namespace qs::assets {
namespace {

// A file matches when bytes equals the data starting at offset; type is what is then reported.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

using namespace std::string_view_literals;

// Checked in order; the first match wins.
constexpr std::array kSignatures{
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "BM"sv, "image/bmp"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "II*\x00"sv, "image/tiff"},
    Signature{0, "MM\x00*"sv, "image/tiff"},
    Signature{8, "WEBP"sv, "image/webp"},
    Signature{4, "ftypavif"sv, "image/avif"},
    Signature{4, "ftypheic"sv, "image/heif"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{8, "WAVE"sv, "audio/x-wav"},
    Signature{8, "AVI "sv, "video/x-msvideo"},
    Signature{4, "ftypM4A"sv, "audio/m4a"},
    Signature{4, "ftypisom"sv, "video/mp4"},
    Signature{4, "ftypmp4"sv, "video/mp4"},
    Signature{4, "ftypqt"sv, "video/quicktime"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "PK\x03\x04"sv, "application/zip"},
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "\xFD" "7zXZ\x00"sv, "application/x-xz"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "%PDF"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "wOFF"sv, "application/font-woff"},
    Signature{0, "wOF2"sv, "application/font-woff"},
    Signature{0, "OTTO"sv, "application/font-sfnt"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "application/font-sfnt"},
    Signature{0, "\x00asm"sv, "application/wasm"},
};

bool matches(std::span<const std::uint8_t> data, const Signature& s) {
  // Data too short to hold the signature at its offset never matches, so a 10-byte file cannot
  // reach the tar entry at offset 257.
  if (data.size() < s.offset + s.bytes.size()) return false;
  return std::equal(s.bytes.begin(), s.bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(s.offset),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// An MPEG audio frame without a tag in front: the 11-bit frame sync, a valid version and layer.
bool is_mpeg_audio_frame(std::span<const std::uint8_t> data) {
  // Needs all eight bits of the first byte and the top three of the second set. It then reads the
  // version, layer, bitrate and sample-rate fields and turns away the codes 1, 0, 15 and 3
  // respectively.
  if (data.size() < 3 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
  const unsigned version = (data[1] >> 3) & 0x3u, layer = (data[1] >> 1) & 0x3u;
  const unsigned bitrate = data[2] >> 4, rate = (data[2] >> 2) & 0x3u;
  return version != 1 && layer != 0 && bitrate != 0xF && rate != 0x3;
}

}  // namespace

std::string_view sniff_content_type(std::span<const std::uint8_t> data) {
  for (const auto& s : kSignatures)
    if (matches(data, s)) {
      // These three signatures sit at offset 8 inside a container, so they count only when "RIFF"
      // is also at offset 0; otherwise the search goes on to later entries.
      if (s.type == "image/webp" || s.type == "audio/x-wav" || s.type == "video/x-msvideo") {
        const Signature riff{0, "RIFF", s.type};
        if (!matches(data, riff)) continue;
      }
      return s.type;
    }
  if (is_mpeg_audio_frame(data)) return "audio/mpeg";
  return {};
}

std::string_view content_type_for_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  // The extension is everything after the last dot and compares with case. So "/a.JS" and
  // "/v1.2/readme" (extension "2/readme") both fall to the text/html default.
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
  if (ext == "csv") return "text/csv";
  if (ext == "html") return "text/html";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "json") return "application/json";
  if (ext == "jsonld") return "application/ld+json";
  if (ext == "mp4") return "video/mp4";
  if (ext == "bin") return "application/octet-stream";
  if (ext == "rtf") return "application/rtf";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";
  return "text/html";
}

std::string content_type_for(std::string_view path, std::span<const std::uint8_t> data) {
  // SVG is text, so sniffing is skipped for it and the extension's image/svg+xml is used; the
  // suffix test also compares with case.
  const bool svg = path.size() >= 4 && path.substr(path.size() - 4) == ".svg";
  if (!svg) {
    const std::string_view sniffed = sniff_content_type(data);
    if (!sniffed.empty() && sniffed != "text/plain") return std::string(sniffed);
  }
  return std::string(content_type_for_extension(path));
}

}  // namespace qs::assets
