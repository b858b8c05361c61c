/*
 * Parses JSON text with nlohmann::json and copies the tree into JsonValue, so that callers deal
 * with no library type. parse_json bounds the nesting while parsing, before copied() recurses over
 * the result. The lookups and readers then answer a missing member or a wrong kind with nullptr or
 * nullopt instead of throwing.
 */
#include "upload/json_value.h"

#include <nlohmann/json.hpp>

namespace upload {

namespace {

// Deeper than any host's answer: a hostile one cannot make the copy below
// exhaust the stack.
constexpr int deepest_nesting = 64;

struct TooDeep {};

// Recurses once per level of nesting, so it relies on parse_json having bounded the depth.
JsonValue copied(const nlohmann::json& from) {
  JsonValue to;
  switch (from.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
    case nlohmann::json::value_t::binary: break;
    case nlohmann::json::value_t::boolean:
      to.kind = JsonValue::Kind::boolean;
      to.boolean = from.get<bool>();
      break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      to.kind = JsonValue::Kind::number;
      // The library's rendering, not the source's spelling: 1e2 becomes "100.0".
      to.text = from.dump();
      break;
    case nlohmann::json::value_t::string:
      to.kind = JsonValue::Kind::string;
      to.text = from.get_ref<const std::string&>();
      break;
    case nlohmann::json::value_t::array:
      to.kind = JsonValue::Kind::array;
      to.items.reserve(from.size());
      for (const nlohmann::json& item : from) to.items.push_back(copied(item));
      break;
    case nlohmann::json::value_t::object:
      to.kind = JsonValue::Kind::object;
      to.members.reserve(from.size());
      for (const auto& [key, member] : from.items()) to.members.emplace_back(key, copied(member));
      break;
  }
  return to;
}

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const {
  if (kind != Kind::object) return nullptr;
  // |value| refers into |members|, so the pointer returned is good only while this JsonValue lives
  // unchanged.
  for (const auto& [name, value] : members)
    if (name == key) return &value;
  return nullptr;
}

// An empty path gives this value itself; a step through anything but an object gives nullptr, as
// member() does.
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

// The kind is checked because numbers keep their digits in |text| too, and must not pass for
// strings.
std::optional<std::string> JsonValue::as_string() const {
  if (kind != Kind::string) return std::nullopt;
  return text;
}

std::optional<JsonValue> parse_json(std::string_view text) {
  // Returning true keeps the element; throwing is what abandons the whole parse.
  auto no_deeper = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > deepest_nesting) throw TooDeep{};
    return true;
  };
  try {
    // With exceptions off, a syntax error comes back as a discarded value; TooDeep, thrown by the
    // callback, still gets out and is caught below.
    nlohmann::json tree = nlohmann::json::parse(text, no_deeper, /*allow_exceptions=*/false);
    if (tree.is_discarded()) return std::nullopt;
    return copied(tree);
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

}  // namespace upload
