/*
 * Reads the JSON manifest and grant files into one Description, stamping out the compact forms as
 * it goes. read_description loads each manifest file and builds each entry of its "manifests"
 * object with read_manifest, which applies pair rows, then irregular rows, then scope bases, then
 * explicit sets and the default list, in that order because irregular rows may replace what the
 * pair rows made. Every failure becomes a DescriptionError prefixed with the file and entry, and
 * JSON access errors are caught and rewrapped with the same location. Cross-manifest checks run
 * only once everything is read, through validate.
 */
#include "description.h"

#include <fstream>
#include <initializer_list>
#include <set>
#include <string_view>
#include <utility>

#include "validate.h"

namespace permgen {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw DescriptionError(where + ": " + what);
}

// Opens in binary mode and turns a JSON parse error into a DescriptionError naming the file; fail
// never returns, so no return follows the catch.
json load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(file.string(), "cannot be opened");
  try {
    return json::parse(in);
  } catch (const json::parse_error& e) {
    fail(file.string(), e.what());
  }
}

// Unknown keys are refused so that a misspelt key cannot silently drop rows.
void only_keys(const json& object, std::initializer_list<std::string_view> known, const std::string& where) {
  // Checking the object type first keeps a list or scalar from being walked as if it had keys.
  if (!object.is_object()) fail(where, "must be an object");
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const auto k : known) found = found || key == k;
    if (!found) fail(where, "unknown key \"" + key + "\"");
  }
}

// An absent key yields an empty list, so every optional list defaults to empty; a non-list value
// or any non-text item fails.
std::vector<std::string> strings(const json& object, const char* key, const std::string& where) {
  std::vector<std::string> out;
  if (!object.contains(key)) return out;
  const json& list = object.at(key);
  if (!list.is_array()) fail(where, std::string(key) + " must be a list");
  for (const auto& item : list) {
    if (!item.is_string()) fail(where, std::string(key) + " must hold texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Items are copied as raw JSON with no check of their shape.
std::vector<json> values(const json& object, const char* key, const std::string& where) {
  std::vector<json> out;
  if (!object.contains(key)) return out;
  if (!object.at(key).is_array()) fail(where, std::string(key) + " must be a list");
  for (const auto& item : object.at(key)) out.push_back(item);
  return out;
}

// The search resumes after the inserted text, so a replacement that itself contains the pattern is
// not rescanned; for example "{var}/x/{var}" with "$HOME" becomes "$HOME/x/$HOME".
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// For example "open_path" becomes "open-path".
std::string kebab(std::string command) {
  for (auto& c : command) if (c == '_') c = '-';
  return command;
}

// Only ASCII letters are changed; other bytes pass through untouched.
std::string upper(std::string text) {
  for (auto& c : text) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// emplace never overwrites, so a second permission with the same identifier fails instead of
// replacing the first.
void add_permission(Manifest& m, const std::string& id, Permission p, const std::string& where) {
  if (!m.permissions.emplace(id, std::move(p)).second) fail(where, "permission \"" + id + "\" occurs twice");
}

void add_set(Manifest& m, const std::string& id, Set s, const std::string& where) {
  if (!m.sets.emplace(id, std::move(s)).second) fail(where, "set \"" + id + "\" occurs twice");
}

// Each command yields two permissions, e.g. "open_path" gives "allow-open-path" allowing
// "open_path" and "deny-open-path" denying it; the command inside the lists keeps its underscores.
// The identifiers are recorded for read_irregular.
void read_pairs(Manifest& m, const json& spec, const std::string& where, std::set<std::string>& pair_ids) {
  for (const auto& command : strings(spec, "pairs", where)) {
    const std::string allow = "allow-" + kebab(command);
    const std::string deny = "deny-" + kebab(command);
    add_permission(m, allow, Permission{{command}, {}, {}, {}}, where);
    add_permission(m, deny, Permission{{}, {command}, {}, {}}, where);
    pair_ids.insert(allow);
    pair_ids.insert(deny);
  }
}

// A row with replaces_pair must name an identifier made by read_pairs; that entry is erased and
// the row's permission takes its place. Without the flag, an identifier that clashes with any
// existing one fails as a duplicate.
void read_irregular(Manifest& m, const json& spec, const std::string& where, const std::set<std::string>& pair_ids) {
  if (!spec.contains("irregular")) return;
  for (const auto& row : spec.at("irregular")) {
    only_keys(row, {"identifier", "replaces_pair", "allow", "deny", "scope_allow", "scope_deny"}, where);
    // A missing identifier throws a JSON exception, which read_description reports with the
    // manifest's location.
    const std::string id = row.at("identifier").get<std::string>();
    const std::string at = where + " row \"" + id + "\"";
    Permission p{strings(row, "allow", at), strings(row, "deny", at), values(row, "scope_allow", at),
                 values(row, "scope_deny", at)};
    if (row.value("replaces_pair", false)) {
      if (!pair_ids.contains(id)) fail(at, "replaces_pair names no pair row");
      m.permissions.erase(id);
    }
    add_permission(m, id, std::move(p), at);
  }
}

// For each base, every permission shape becomes one permission whose scope_allow holds one
// {"path": ...} object per variable and path, with "{var}" substituted and "{base}" substituted in
// the identifier; set shapes become sets the same way. "permissions" and "sets" are required once
// "scope_bases" is present.
void read_scope_bases(Manifest& m, const json& spec, const std::string& where) {
  if (!spec.contains("scope_bases")) return;
  const json& bases = spec.at("scope_bases");
  const std::string at = where + " scope_bases";
  only_keys(bases, {"bases", "variables", "permissions", "sets"}, at);
  const json variables = bases.value("variables", json::object());
  for (const auto& base : strings(bases, "bases", at)) {
    // Variables listed for a base replace the default, which is the base upper-cased with a
    // leading "$", e.g. "home" gives "$HOME".
    const auto vars = variables.contains(base) ? strings(variables, base.c_str(), at)
                                               : std::vector<std::string>{"$" + upper(base)};
    for (const auto& shape : bases.at("permissions")) {
      only_keys(shape, {"identifier", "paths"}, at);
      Permission p;
      for (const auto& var : vars)
        for (const auto& path : strings(shape, "paths", at))
          p.scope_allow.push_back(json{{"path", replace_all(path, "{var}", var)}});
      add_permission(m, replace_all(shape.at("identifier").get<std::string>(), "{base}", base), std::move(p), at);
    }
    for (const auto& shape : bases.at("sets")) {
      only_keys(shape, {"identifier", "members"}, at);
      Set s;
      for (const auto& member : strings(shape, "members", at)) s.members.push_back(replace_all(member, "{base}", base));
      add_set(m, replace_all(shape.at("identifier").get<std::string>(), "{base}", base), std::move(s), at);
    }
  }
}

Manifest read_manifest(const json& spec, const std::string& where) {
  only_keys(spec, {"pairs", "irregular", "scope_bases", "sets", "default"}, where);
  Manifest m;
  std::set<std::string> pair_ids;
  read_pairs(m, spec, where, pair_ids);
  read_irregular(m, spec, where, pair_ids);
  read_scope_bases(m, spec, where);
  if (spec.contains("sets")) {
    for (const auto& row : spec.at("sets")) {
      only_keys(row, {"identifier", "members"}, where);
      add_set(m, row.at("identifier").get<std::string>(), Set{strings(row, "members", where)}, where);
    }
  }
  // Present means set, even as an empty list; absent leaves no default set, which validate treats
  // as a fault wherever "default" is named.
  if (spec.contains("default")) m.default_members = strings(spec, "default", where);
  return m;
}

Grant read_grant(const json& spec, const std::string& where) {
  only_keys(spec, {"windows", "webviews", "local", "remote_urls", "permissions"}, where);
  Grant g;
  g.windows = strings(spec, "windows", where);
  g.webviews = strings(spec, "webviews", where);
  // An absent "local" counts as true.
  g.local = spec.value("local", true);
  g.remote_urls = strings(spec, "remote_urls", where);
  g.permissions = strings(spec, "permissions", where);
  return g;
}

}  // namespace

// Manifest names must be unique across all files, and validate runs only after every file is read
// so that references between manifests can resolve.
Description read_description(const std::vector<std::filesystem::path>& manifest_files,
                             const std::vector<std::filesystem::path>& grant_files) {
  Description d;
  for (const auto& file : manifest_files) {
    const json doc = load(file);
    only_keys(doc, {"manifests"}, file.string());
    for (const auto& [name, spec] : doc.at("manifests").items()) {
      const std::string where = file.string() + " manifest \"" + name + "\"";
      try {
        // read_manifest runs before the duplicate check, so a repeated name is reported only when
        // its second entry reads without error.
        if (!d.manifests.emplace(name, read_manifest(spec, where)).second) fail(where, "manifest occurs twice");
      } catch (const json::exception& e) {
        fail(where, e.what());
      }
    }
  }
  for (const auto& file : grant_files) {
    try {
      d.grants.push_back(read_grant(load(file), file.string()));
    } catch (const json::exception& e) {
      fail(file.string(), e.what());
    }
  }
  validate(d);
  return d;
}

}  // namespace permgen
