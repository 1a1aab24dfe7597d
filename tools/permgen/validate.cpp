/*
 * Cross-checks a fully read Description. resolve maps a member or grant name to a Node (manifest,
 * identifier, whether it is a set) or throws, and walk follows set membership depth first, keeping
 * the sets on the current path in open and finished sets in done. validate first checks each
 * manifest's own identifiers, then walks from its default set and every named set, then resolves
 * every grant permission.
 */
#include "validate.h"

#include <set>
#include <utility>

namespace permgen {
namespace {

// Reserved name that resolves to a manifest's default member list rather than to an entry of its
// sets map.
constexpr const char* default_id = "default";

struct Node {
  std::string manifest;
  std::string id;
  bool is_set;
  // The defaulted comparison lets Node serve as a std::set key, ordered by manifest, then
  // identifier, then is_set.
  auto operator<=>(const Node&) const = default;
};

[[noreturn]] void fail(const std::string& what) { throw DescriptionError(what); }

// A bare member names an entry of its own manifest; the full form "manifest:identifier" (split
// at the last colon, since manifest names contain colons themselves) names any manifest's.
Node resolve(const Description& d, const std::string& home, const std::string& name, const std::string& where) {
  std::string manifest = home;
  std::string id = name;
  // For example "a:b:read" gives manifest "a:b" and identifier "read".
  if (const auto colon = name.rfind(':'); colon != std::string::npos) {
    manifest = name.substr(0, colon);
    id = name.substr(colon + 1);
  }
  const auto m = d.manifests.find(manifest);
  if (m == d.manifests.end()) fail(where + ": \"" + name + "\" names no manifest");
  if (id == default_id) {
    if (!m->second.default_members) fail(where + ": manifest \"" + manifest + "\" has no default set");
    return {manifest, id, true};
  }
  if (m->second.permissions.contains(id)) return {manifest, id, false};
  if (m->second.sets.contains(id)) return {manifest, id, true};
  fail(where + ": \"" + name + "\" names nothing");
}

// Expects a set Node from resolve, so the manifest, and the default list or named set, exist.
const std::vector<std::string>& members_of(const Description& d, const Node& set) {
  const Manifest& m = d.manifests.at(set.manifest);
  return set.id == default_id ? *m.default_members : m.sets.at(set.id).members;
}

// Reaching a set already in open means it lies on the current path, so it contains itself; done
// makes a set shared by several others be walked once. Permission members only have to resolve.
void walk(const Description& d, const Node& set, std::set<Node>& open, std::set<Node>& done) {
  if (done.contains(set)) return;
  if (!open.insert(set).second) fail("set \"" + set.manifest + ":" + set.id + "\" contains itself");
  for (const auto& member : members_of(d, set)) {
    const Node next = resolve(d, set.manifest, member, "set \"" + set.manifest + ":" + set.id + "\"");
    if (next.is_set) walk(d, next, open, done);
  }
  open.erase(set);
  done.insert(set);
}

}  // namespace

void validate(const Description& d) {
  std::set<Node> open;
  std::set<Node> done;
  for (const auto& [name, m] : d.manifests) {
    if (m.permissions.contains(default_id) || m.sets.contains(default_id))
      fail("manifest \"" + name + "\": \"default\" is reserved for the default set");
    for (const auto& [id, p] : m.permissions)
      if (m.sets.contains(id)) fail("manifest \"" + name + "\": \"" + id + "\" is both a permission and a set");
    // open and done are shared across all manifests, so a set reached from another manifest is not
    // walked again.
    if (m.default_members) walk(d, {name, default_id, true}, open, done);
    for (const auto& [id, s] : m.sets) walk(d, {name, id, true}, open, done);
  }
  for (const auto& grant : d.grants) {
    for (const auto& id : grant.permissions) {
      // Grants have no home manifest, so resolve gets an empty one and the name must carry its
      // manifest explicitly.
      if (id.find(':') == std::string::npos) fail("grant \"" + id + "\" needs the form manifest:identifier");
      (void)resolve(d, {}, id, "grant");
    }
  }
}

}  // namespace permgen
