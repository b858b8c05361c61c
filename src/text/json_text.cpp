#include "text/json_text.h"

#include <nlohmann/json.hpp>

namespace text {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void add_escaped(std::string& out, unsigned char code) {
  out += "\\u00";
  out += hex_digits[code >> 4];
  out += hex_digits[code & 0xF];
}

// The library leaves DEL (0x7F) and U+0080 to U+009F (0xC2 0x80 to 0xC2
// 0x9F) as they are. In its UTF-8 output 0xC2 is always a lead byte, so
// each such byte or pair is that character.
std::string with_controls_escaped(const std::string& dumped) {
  std::string out;
  out.reserve(dumped.size());
  for (std::size_t at = 0; at < dumped.size(); ++at) {
    auto byte = static_cast<unsigned char>(dumped[at]);
    if (byte == 0x7F) {
      add_escaped(out, byte);
    } else if (byte == 0xC2 && at + 1 < dumped.size() &&
               static_cast<unsigned char>(dumped[at + 1]) < 0xA0) {
      add_escaped(out, static_cast<unsigned char>(dumped[++at]));
    } else {
      out += dumped[at];
    }
  }
  return out;
}

std::string dumped(std::string_view text, nlohmann::json::error_handler_t on_bad_utf8) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, on_bad_utf8);
}

}  // namespace

std::string json_string(std::string_view text) {
  return with_controls_escaped(dumped(text, nlohmann::json::error_handler_t::replace));
}

std::string json_file_member(std::string_view key, std::string_view name) {
  std::string member = json_string(key) + ":";
  try {
    return member + with_controls_escaped(dumped(name, nlohmann::json::error_handler_t::strict));
  } catch (const nlohmann::json::type_error&) {
    // Not UTF-8: its bytes follow.
  }
  member += json_string(name);
  member += "," + json_string(std::string(key) + "_hex") + ":\"";
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    member += hex_digits[byte >> 4];
    member += hex_digits[byte & 0xF];
  }
  return member + "\"";
}

}  // namespace text
