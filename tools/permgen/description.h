// The permission description as permgen sees it once the compact forms (pair rule, scope bases,
// set shapes) have been stamped out: every manifest with its full, ordered maps.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace permgen {

struct Permission {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  std::vector<nlohmann::json> scope_allow;
  std::vector<nlohmann::json> scope_deny;
};

struct Set {
  std::vector<std::string> members;
};

// std::map orders its keys with std::string's comparison, which is byte order.
struct Manifest {
  std::map<std::string, Permission> permissions;
  std::map<std::string, Set> sets;
  std::optional<std::vector<std::string>> default_members;
};

struct Grant {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  bool local = true;
  std::vector<std::string> remote_urls;
  std::vector<std::string> permissions;
};

struct Description {
  std::map<std::string, Manifest> manifests;
  std::vector<Grant> grants;
};

class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads, expands and cross-checks the description; throws DescriptionError naming the file and
// the offending entry when a member or grant names nothing or an identifier occurs twice.
[[nodiscard]] Description read_description(const std::vector<std::filesystem::path>& manifest_files,
                                           const std::vector<std::filesystem::path>& grant_files);

}  // namespace permgen
