// A tiny hand-made catalog for what the compiled one never exercises: denials, command scopes,
// remote pages and a set that contains itself.
#pragma once

#include <string_view>

#include "access/catalog.h"

namespace qs::access::fixture {

using sv = std::string_view;

inline constexpr sv ping[] = {"ping"};
inline constexpr sv read[] = {"read"};
inline constexpr sv open_url[] = {"open_url"};
inline constexpr sv box_allow[] = {R"({"path":"/box/**"})"};
inline constexpr sv box_deny[] = {R"({"path":"/box/secret"})"};
inline constexpr sv docs_allow[] = {R"({"url":"https://docs.example/*"})"};
inline constexpr sv wide_allow[] = {R"({"path":"/shared/**"})", R"({"path":"/shared"})"};
inline constexpr sv wide_deny[] = {R"({"path":"/shared/private/**"})"};

inline constexpr Permission permissions[] = {
    {"allow-box-read", read, {}, box_allow, box_deny},
    {"allow-docs", open_url, {}, docs_allow, {}},
    {"allow-ping", ping, {}, {}, {}},
    {"deny-ping", {}, ping, {}, {}},
    {"scope-shared", {}, {}, wide_allow, wide_deny},
};
// loop-a and loop-b contain each other, so resolving either must end despite the cycle.
inline constexpr sv loop_a_members[] = {"loop-b"};
inline constexpr sv loop_b_members[] = {"allow-ping", "loop-a"};
// twice names the same permission two times.
inline constexpr sv pair_members[] = {"allow-ping", "allow-ping"};
inline constexpr PermissionSet sets[] = {
    {"loop-a", "", loop_a_members},
    {"loop-b", "", loop_b_members},
    {"twice", "", pair_members},
};
inline constexpr sv default_members[] = {"allow-ping"};
inline constexpr PermissionSet default_set{"default", "", default_members};
// The service is named demo, so its permissions are granted as "demo:<id>" and its commands are
// checked as "plugin:demo|<command>".
inline constexpr Manifest manifests[] = {{"demo", &default_set, permissions, sets, {}}};
inline constexpr Catalog catalog{manifests};

inline constexpr sv main_window[] = {"main"};

}  // namespace qs::access::fixture
