#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace upload {

// What a host answers, read as JSON: just enough of a tree to find a few
// members, so that the kinds' files need not include the JSON library.
struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  std::string text;  // a string's value (UTF-8), a number as JSON writes it
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // The member |key| of an object, or none.
  const JsonValue* member(std::string_view key) const;
  // The value at a path of member names, or none.
  const JsonValue* at(std::initializer_list<std::string_view> path) const;
  std::optional<bool> as_bool() const;
  std::optional<std::string> as_string() const;
};

// None when |text| is not one whole JSON value (RFC 8259: UTF-8 throughout,
// every \u escape a whole character), or nests absurdly deep.
std::optional<JsonValue> parse_json(std::string_view text);

}  // namespace upload
