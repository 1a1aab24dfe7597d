// The application's own folders, derived from its identifier (base-folder codes as the page's
// file requests send them). Resolution creates nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qs::core {

enum class BaseDirectory : int { AppConfig = 13, AppData = 14, AppLocalData = 15, AppCache = 16, AppLog = 17 };

class AppFolders {
 public:
  explicit AppFolders(std::string identifier) : identifier_(std::move(identifier)) {}

  /// The folder for a base-folder code, lexically normal; nothing for an unknown code or when
  /// the system cannot name the user's folders.
  [[nodiscard]] std::optional<std::filesystem::path> base(int code) const;
  [[nodiscard]] std::optional<std::filesystem::path> base(BaseDirectory dir) const {
    return base(static_cast<int>(dir));
  }
  /// Where the web view keeps its own data and cache, apart from the page's files.
  [[nodiscard]] std::optional<std::filesystem::path> web_view_data() const;
  [[nodiscard]] std::optional<std::filesystem::path> web_view_cache() const;

 private:
  [[nodiscard]] std::optional<std::filesystem::path> resolve(int code) const;

  std::string identifier_;
};

}  // namespace qs::core
