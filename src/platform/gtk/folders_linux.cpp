#include <glib.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace qs::platform {

namespace {

std::optional<std::filesystem::path> absolute(const char* dir) {
  if (!dir || !*dir) return std::nullopt;
  std::filesystem::path path(dir);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// An XDG base folder: the variable's value when it is an absolute path, else the customary
// folder below home. The XDG rules say to ignore a relative value; GLib (2.74 here) hands it on
// as it is.
std::optional<std::filesystem::path> base_folder(const char* variable, const char* below_home) {
  if (auto dir = absolute(std::getenv(variable))) return dir;
  auto home = absolute(g_get_home_dir());
  if (!home) return std::nullopt;
  return *home / below_home;
}

// The user's special folders as xdg-user-dirs names them, else the customary name below home.
std::optional<std::filesystem::path> special(GUserDirectory which, const char* fallback) {
  if (auto dir = absolute(g_get_user_special_dir(which))) return dir;
  auto home = absolute(g_get_home_dir());
  if (!home) return std::nullopt;
  return *home / fallback;
}

}  // namespace

std::optional<std::filesystem::path> known_folder(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Config: return base_folder("XDG_CONFIG_HOME", ".config");
    case KnownFolder::Data: return base_folder("XDG_DATA_HOME", ".local/share");
    case KnownFolder::Cache: return base_folder("XDG_CACHE_HOME", ".cache");
    case KnownFolder::Home: return absolute(g_get_home_dir());
    case KnownFolder::Temp: return absolute(g_get_tmp_dir());
    case KnownFolder::Desktop: return special(G_USER_DIRECTORY_DESKTOP, "Desktop");
    case KnownFolder::Documents: return special(G_USER_DIRECTORY_DOCUMENTS, "Documents");
    case KnownFolder::Downloads: return special(G_USER_DIRECTORY_DOWNLOAD, "Downloads");
    case KnownFolder::Music: return special(G_USER_DIRECTORY_MUSIC, "Music");
    case KnownFolder::Pictures: return special(G_USER_DIRECTORY_PICTURES, "Pictures");
    case KnownFolder::Public: return special(G_USER_DIRECTORY_PUBLIC_SHARE, "Public");
    case KnownFolder::Templates: return special(G_USER_DIRECTORY_TEMPLATES, "Templates");
    case KnownFolder::Videos: return special(G_USER_DIRECTORY_VIDEOS, "Videos");
  }
  return std::nullopt;
}

bool system_random(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    const ssize_t n = getrandom(out.data() + filled, out.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace qs::platform
