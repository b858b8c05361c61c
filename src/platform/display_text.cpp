#include "platform/display_text.h"

#include "platform/latin1.h"

namespace platform {

namespace {

constexpr char name_begins = '\x01';
constexpr char name_ends = '\x02';

void append_escaped(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789ABCDEF";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

template <typename Text, typename Name>
std::string display(std::string_view message, Text text, Name name) {
  std::string out;
  out.reserve(message.size() + 16);
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t begins = message.find(name_begins, at);
    text(out, message.substr(at, begins - at));
    if (begins == std::string_view::npos) break;
    std::size_t ends = message.find(name_ends, begins + 1);
    name(out, message.substr(begins + 1, ends - begins - 1));
    if (ends == std::string_view::npos) break;
    at = ends + 1;
  }
  return out;
}

}  // namespace

std::size_t utf8_sequence(std::string_view text, char32_t& code_point) {
  unsigned char lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  char32_t lowest;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, lowest = 0x80, code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, lowest = 0x800, code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, lowest = 0x10000, code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  if (code_point < lowest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF))
    return 0;
  return length;
}

std::string shown_name(std::string_view name) {
  std::string out(1, name_begins);
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) append_escaped(out, c);
    else out += static_cast<char>(c);
  }
  out += name_ends;
  return out;
}

namespace {

// The next character of |name|, to be shown: its length, with its code
// point. What is not UTF-8, and control characters, go to |out| escaped
// and out of |name| instead, and give 0.
std::size_t next_shown_character(std::string& out, std::string_view& name,
                                 char32_t& code_point) {
  std::size_t length = utf8_sequence(name, code_point);
  bool control = code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
  if (length != 0 && !control) return length;
  std::size_t bad = length == 0 ? 1 : length;
  for (std::size_t i = 0; i < bad; ++i) append_escaped(out, static_cast<unsigned char>(name[i]));
  name.remove_prefix(bad);
  return 0;
}

// A name for a UTF-8 output: valid UTF-8 kept, the rest and control
// characters escaped.
void append_utf8_name(std::string& out, std::string_view name) {
  while (!name.empty()) {
    char32_t code_point = 0;
    std::size_t length = next_shown_character(out, name, code_point);
    if (length == 0) continue;
    out.append(name.substr(0, length));
    name.remove_prefix(length);
  }
}

// A name for an output of one byte a character, |highest| the last code
// point it shows (0xFF for ISO-8859-1, 0x7F for ASCII): read as UTF-8 as
// everywhere else, each character in its byte, one past |highest| as
// "\u65E5", what is not UTF-8 and control characters escaped.
void append_one_byte_name(std::string& out, std::string_view name, char32_t highest) {
  static const char digits[] = "0123456789ABCDEF";
  while (!name.empty()) {
    char32_t code_point = 0;
    std::size_t length = next_shown_character(out, name, code_point);
    if (length == 0) continue;
    if (code_point <= highest) {
      out += static_cast<char>(code_point);
    } else {
      out += "\\u";
      int shift = code_point > 0xFFFF ? 20 : 12;
      for (; shift >= 0; shift -= 4) out += digits[(code_point >> shift) & 0xF];
    }
    name.remove_prefix(length);
  }
}

}  // namespace

std::string display_as_utf8(std::string_view message) {
  return display(
      message, [](std::string& out, std::string_view text) { out += latin1_to_utf8(text); },
      append_utf8_name);
}

char ascii_for_latin1(unsigned char byte) {
  static const char letters[] =
      "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
      "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
  if (byte >= 0xC0) return letters[byte - 0xC0];
  // The degree sign goes as an accent does: "200 °C" reads "200  C". One
  // column still, as every line is fitted to the terminal byte for byte.
  if (byte == 0xA0 || byte == 0xB0) return ' ';
  return '?';
}

std::string display_as_ascii(std::string_view message) {
  return display(
      message,
      [](std::string& out, std::string_view text) {
        for (unsigned char c : text) out += c < 0x80 ? static_cast<char>(c) : ascii_for_latin1(c);
      },
      // Not raw UTF-8: a terminal of one byte a character may read some of
      // its bytes as controls (0x9B, the second byte of "ě", as a CSI).
      [](std::string& out, std::string_view name) { append_one_byte_name(out, name, 0x7F); });
}

std::string display_as_latin1(std::string_view message) {
  return display(
      message, [](std::string& out, std::string_view text) { out += text; },
      [](std::string& out, std::string_view name) { append_one_byte_name(out, name, 0xFF); });
}

}  // namespace platform
