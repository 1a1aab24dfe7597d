#include "core/text.h"

#include <cstdio>
#include <vector>

namespace qs::core {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed sequence starting at `i`, or 0 with `bad` set to the number of
// bytes forming the maximal invalid subpart (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const unsigned char lower = k == 1 ? lo : 0x80, upper = k == 1 ? hi : 0xBF;
    if (i + k >= s.size() || b(i + k) < lower || b(i + k) > upper) {
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

// A scalar as dump() writes it; a long string is cut first, so that only what is shown is
// escaped (a cut through a character shows as U+FFFD).
std::string scalar_json(const nlohmann::json& value, std::size_t limit) {
  constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
  if (value.is_string() && value.get_ref<const std::string&>().size() > limit)
    return nlohmann::json(value.get_ref<const std::string&>().substr(0, limit)).dump(-1, ' ', false, kReplace);
  return value.dump(-1, ' ', false, kReplace);
}

}  // namespace

std::string short_json(const nlohmann::json& value, std::size_t limit) {
  // What is still to be written, last first: a value, or the text between and after values.
  struct Item {
    const nlohmann::json* value;  // null: write `text`
    std::string text;
  };
  std::vector<Item> todo{{&value, {}}};
  std::string out;
  while (!todo.empty() && out.size() <= limit) {
    Item item = std::move(todo.back());
    todo.pop_back();
    if (!item.value) {
      out += item.text;
      continue;
    }
    const nlohmann::json& v = *item.value;
    if (!v.is_structured()) {
      out += scalar_json(v, limit);
      continue;
    }
    out += v.is_object() ? '{' : '[';
    todo.push_back({nullptr, v.is_object() ? "}" : "]"});
    // Every member writes at least a byte, so no more of them than bytes are left can be shown.
    std::vector<Item> members;
    std::size_t room = limit - std::min(limit, out.size()) + 1;
    for (auto it = v.begin(); it != v.end() && room > 0; ++it, --room) {
      if (!members.empty()) members.push_back({nullptr, ","});
      if (v.is_object()) members.push_back({nullptr, scalar_json(it.key(), limit) + ":"});
      members.push_back({&*it, {}});
    }
    todo.insert(todo.end(), std::make_move_iterator(members.rbegin()), std::make_move_iterator(members.rend()));
  }
  if (out.size() <= limit && todo.empty()) return out;
  out.resize(std::min(out.size(), limit));
  // Not through the middle of a character.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(out[i]); };
  std::size_t lead = out.size();
  while (lead > 0 && (byte(lead - 1) & 0xC0) == 0x80) --lead;
  if (lead > 0 && byte(lead - 1) >= 0xC0) {
    const std::size_t need = byte(lead - 1) >= 0xF0 ? 4 : byte(lead - 1) >= 0xE0 ? 3 : 2;
    if (out.size() - (lead - 1) < need) out.resize(lead - 1);
  }
  return out + "...";
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t bad = 0;
    const std::size_t n = sequence_length(bytes, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t bad = 0;
    const std::size_t n = sequence_length(bytes, i, bad);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += bad;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string control_escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace qs::core
