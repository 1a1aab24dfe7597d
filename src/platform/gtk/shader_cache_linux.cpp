// Mesa's on-disk shader cache: kept, except on a disk that has too little room for it.
//
// Mesa keeps an index of the cache in a memory-mapped file that it creates sparse (Mesa 22.3 on
// Debian 12: 1,310,728 bytes and no blocks, made with ftruncate), so each of its pages gets its
// disk block only when first touched; a touch on a full disk kills the process (the page's, and
// the text being written with it) with SIGBUS. The cache may grow to its maximum size
// (MESA_SHADER_CACHE_MAX_SIZE, 1 GiB by default), so a disk with at least that much free room
// cannot be filled by the cache itself, and there the cache stays on; below that it is switched
// off for this process and the page's processes, which inherit the environment. Remove this when
// Mesa allocates its index up front (posix_fallocate) or stops mapping it. A disk filled by
// other programs while this one runs is not covered.
#include <sys/statvfs.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gtk/backend_gtk.h"

namespace qs::platform::gtk {
namespace {

constexpr const char* kDisable = "MESA_SHADER_CACHE_DISABLE";
bool g_disabled_here = false;

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Where Mesa puts the cache: its own variable, else the XDG cache folder, else ~/.cache.
std::optional<std::filesystem::path> cache_dir() {
  if (const char* dir = env("MESA_SHADER_CACHE_DIR")) return std::filesystem::path(dir);
  if (const char* xdg = env("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "mesa_shader_cache";
  if (const char* home = env("HOME")) return std::filesystem::path(home) / ".cache/mesa_shader_cache";
  return std::nullopt;
}

// Mesa's reading of MESA_SHADER_CACHE_MAX_SIZE: a number with K, M or G, gigabytes without one.
std::uint64_t max_cache_bytes() {
  constexpr std::uint64_t kDefault = std::uint64_t{1} << 30;
  const char* text = env("MESA_SHADER_CACHE_MAX_SIZE");
  if (!text) return kDefault;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (end == text || number == 0) return kDefault;
  switch (std::toupper(static_cast<unsigned char>(*end))) {
    case 'K': return number << 10;
    case 'M': return number << 20;
    default: return number << 30;
  }
}

// Free room on the disk that holds `path`, asked of the nearest folder that exists.
std::optional<std::uint64_t> free_bytes(std::filesystem::path path) {
  for (;;) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) == 0) return std::uint64_t{info.f_bavail} * info.f_frsize;
    if (!path.has_parent_path() || path.parent_path() == path) return std::nullopt;
    path = path.parent_path();
  }
}

}  // namespace

void keep_shader_cache_off_full_disks() {
  // The user's own choice, under either of Mesa's names, stands.
  if (env(kDisable) || env("MESA_GLSL_CACHE_DISABLE")) return;
  const auto dir = cache_dir();
  const auto room = dir ? free_bytes(*dir) : std::nullopt;
  if (room && *room >= max_cache_bytes()) return;
  setenv(kDisable, "true", 1);
  g_disabled_here = true;
}

bool shader_cache_disabled_here() { return g_disabled_here; }

}  // namespace qs::platform::gtk
