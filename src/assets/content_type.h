// The content type the page protocol answers with: recognised from the leading bytes for binary
// formats, otherwise from the requested path's extension.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qs::assets {

/// The type recognised from well-known signatures (images, audio, video, archives, documents,
/// fonts), or empty when none matches.
[[nodiscard]] std::string_view sniff_content_type(std::span<const std::uint8_t> data);

[[nodiscard]] std::string_view content_type_for_extension(std::string_view path);

/// The full rule: ".svg" paths go by extension; otherwise a recognised type that is not
/// text/plain wins; otherwise the extension decides.
[[nodiscard]] std::string content_type_for(std::string_view path, std::span<const std::uint8_t> data);

}  // namespace qs::assets
