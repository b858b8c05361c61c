#include "upload/json_value.h"

#include <cstdint>

namespace upload {

namespace {

// Deeper than any host's answer: a hostile one cannot exhaust the stack.
constexpr int deepest_nesting = 64;

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool value(JsonValue& into, int depth) {
    if (depth > deepest_nesting) return false;
    skip_space();
    if (at_end()) return false;
    char c = text_[at_];
    if (c == '{') return object(into, depth);
    if (c == '[') return array(into, depth);
    if (c == '"') {
      into.kind = JsonValue::Kind::string;
      return string(into.text);
    }
    if (word("true")) { into.kind = JsonValue::Kind::boolean; into.boolean = true; return true; }
    if (word("false")) { into.kind = JsonValue::Kind::boolean; return true; }
    if (word("null")) { into.kind = JsonValue::Kind::null; return true; }
    return number(into);
  }

  bool only_space_left() {
    skip_space();
    return at_end();
  }

 private:
  bool at_end() const { return at_ >= text_.size(); }
  void skip_space() {
    while (!at_end() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                         text_[at_] == '\r'))
      ++at_;
  }
  bool take(char c) {
    skip_space();
    if (at_end() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  bool word(std::string_view w) {
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool object(JsonValue& into, int depth) {
    into.kind = JsonValue::Kind::object;
    ++at_;
    if (take('}')) return true;
    do {
      skip_space();
      std::string key;
      if (at_end() || text_[at_] != '"' || !string(key)) return false;
      if (!take(':')) return false;
      JsonValue member;
      if (!value(member, depth + 1)) return false;
      into.members.emplace_back(std::move(key), std::move(member));
    } while (take(','));
    return take('}');
  }

  bool array(JsonValue& into, int depth) {
    into.kind = JsonValue::Kind::array;
    ++at_;
    if (take(']')) return true;
    do {
      JsonValue item;
      if (!value(item, depth + 1)) return false;
      into.items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }

  bool number(JsonValue& into) {
    std::size_t start = at_;
    if (!at_end() && text_[at_] == '-') ++at_;
    std::size_t digits = at_;
    while (!at_end() && ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '.' ||
                         text_[at_] == 'e' || text_[at_] == 'E' || text_[at_] == '+' ||
                         text_[at_] == '-'))
      ++at_;
    if (at_ == digits || text_[digits] < '0' || text_[digits] > '9') return false;
    into.kind = JsonValue::Kind::number;
    into.text = std::string(text_.substr(start, at_ - start));
    return true;
  }

  static void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool hex4(std::uint32_t& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9') code |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') code |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') code |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  bool string(std::string& out) {
    ++at_;  // the opening quote
    while (!at_end()) {
      char c = text_[at_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_end()) return false;
      char e = text_[at_++];
      switch (e) {
        case '"': case '\\': case '/': out += e; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t code;
          if (!hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            std::uint32_t low;
            if (!hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, code);
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const {
  if (kind != Kind::object) return nullptr;
  for (const auto& [name, value] : members)
    if (name == key) return &value;
  return nullptr;
}

const JsonValue* JsonValue::at(std::initializer_list<std::string_view> path) const {
  const JsonValue* value = this;
  for (std::string_view key : path) {
    value = value->member(key);
    if (!value) return nullptr;
  }
  return value;
}

std::optional<bool> JsonValue::as_bool() const {
  if (kind != Kind::boolean) return std::nullopt;
  return boolean;
}

std::optional<std::string> JsonValue::as_string() const {
  if (kind != Kind::string) return std::nullopt;
  return text;
}

std::optional<JsonValue> parse_json(std::string_view text) {
  Reader reader(text);
  JsonValue value;
  if (!reader.value(value, 0) || !reader.only_space_left()) return std::nullopt;
  return value;
}

std::string json_string(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace upload
