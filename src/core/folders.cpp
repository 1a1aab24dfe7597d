#include "core/folders.h"

#include "platform/platform.h"

namespace qs::core {

using platform::KnownFolder;

namespace {

// The file scope compares the paths the page names by their text, so a folder named with "." or
// ".." components (XDG_DATA_HOME=/home/u/sub/../.local/share) must be spelled as the requested
// paths below it are: both lexically normal, and without a trailing separator.
std::filesystem::path plain(const std::filesystem::path& folder) {
  std::string text = folder.lexically_normal().native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::optional<std::filesystem::path> AppFolders::base(int code) const {
  const auto folder = resolve(code);
  if (!folder) return std::nullopt;
  return plain(*folder);
}

std::optional<std::filesystem::path> AppFolders::resolve(int code) const {
  const auto under = [this](KnownFolder kind) -> std::optional<std::filesystem::path> {
    auto root = platform::known_folder(kind);
    if (!root) return std::nullopt;
    return *root / identifier_;
  };
  switch (code) {
    case 13: return under(KnownFolder::Config);
    case 14:
    case 15: return under(KnownFolder::Data);
    case 16: return under(KnownFolder::Cache);
    case 17: {
      auto data = under(KnownFolder::Data);
      if (!data) return std::nullopt;
      return *data / "logs";
    }
    // The user's own folders: the page sends none of them, and the scope refuses them.
    case 1: return platform::known_folder(KnownFolder::Music);
    case 2: return platform::known_folder(KnownFolder::Cache);
    case 3: return platform::known_folder(KnownFolder::Config);
    case 4:
    case 5: return platform::known_folder(KnownFolder::Data);
    case 6: return platform::known_folder(KnownFolder::Documents);
    case 7: return platform::known_folder(KnownFolder::Downloads);
    case 8: return platform::known_folder(KnownFolder::Pictures);
    case 9: return platform::known_folder(KnownFolder::Public);
    case 10: return platform::known_folder(KnownFolder::Videos);
    case 12: return platform::known_folder(KnownFolder::Temp);
    case 18: return platform::known_folder(KnownFolder::Desktop);
    case 21: return platform::known_folder(KnownFolder::Home);
    case 23: return platform::known_folder(KnownFolder::Templates);
    default: return std::nullopt;
  }
}

std::optional<std::filesystem::path> AppFolders::web_view_data() const {
  auto data = base(BaseDirectory::AppLocalData);
  if (!data) return std::nullopt;
  return *data / "webview";
}

std::optional<std::filesystem::path> AppFolders::web_view_cache() const {
  auto cache = base(BaseDirectory::AppCache);
  if (!cache) return std::nullopt;
  return *cache / "webview";
}

}  // namespace qs::core
