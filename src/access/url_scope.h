// The link opener's scope: which addresses may be handed to the system's default handler.
// Patterns are globs in text mode, so "*" crosses "/": "https://*" admits every https address,
// with any host, path, query and fragment. A scheme compares without regard to case, as URL
// schemes do; the rest of the address compares byte for byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "access/glob.h"
#include "access/rules_model.h"

namespace qs::access {

class UrlScope {
 public:
  /// Reads the {"url": pattern} values of a scope; values of any other form, and patterns that do
  /// not parse, admit nothing.
  [[nodiscard]] static UrlScope from_scope(const Scope& scope);

  [[nodiscard]] bool allows(std::string_view url) const;
  [[nodiscard]] bool forbids(std::string_view url) const;

 private:
  std::vector<Glob> allow_;
  std::vector<Glob> deny_;
};

/// The opener's refusal text for an address outside the scope.
[[nodiscard]] std::string url_not_allowed_text(std::string_view url);

}  // namespace qs::access
