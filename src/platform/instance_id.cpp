#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

namespace qs::platform {

std::string instance_id(std::string_view identifier, const std::filesystem::path& data_folder,
                        const std::optional<std::filesystem::path>& ordinary_data_folder) {
  if (ordinary_data_folder && data_folder == *ordinary_data_folder) return std::string(identifier);
  // FNV-1a over the folder's path: stable from start to start and from build to build, which a
  // library's hash need not be. The element starts with a letter, as bus names require.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : data_folder.native()) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char element[20];
  std::snprintf(element, sizeof element, "f%016llx", static_cast<unsigned long long>(hash));
  return std::string(identifier) + "." + element;
}

}  // namespace qs::platform
