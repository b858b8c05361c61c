/*
 * Checks parse_json and the lookups of JsonValue by their results alone. The first test is a table
 * of texts, each with the verdict expected; the second builds deep arrays by repetition; the third
 * parses one document and walks it. A lookup that finds nothing gives a null pointer, while a
 * value of another kind gives an empty optional.
 */
#include "upload/json_value.h"

#include <string>

#include <gtest/gtest.h>

namespace upload {
namespace {

// What the hosts' answers are read with: whole JSON values only, strict
// about what a string may hold.
TEST(JsonValue, ReadsOnlyWholeValidJson) {
  // Two refusals turn on single bytes: E8 opens a three-byte UTF-8 sequence, which the letter r
  // cannot continue, and C0 AF would decode to 2F, a slash that UTF-8 allows only as one byte.
  struct Case {
    const char* what;
    std::string text;
    bool read;
  } cases[] = {
      {"an object", R"( {"a": [1, 2.5, -3e2, true, null], "b": {"c": "d"}} )", true},
      {"a bare string", R"("x")", true},
      {"a pair of surrogates", R"("\ud83d\ude00")", true},
      {"a lone high surrogate", R"("\uD800")", false},
      {"a high surrogate before a letter", R"("\uD800x")", false},
      {"a lone low surrogate", R"("\uDC00")", false},
      {"two high surrogates", R"("\uD800\uD800")", false},
      {"bytes that are not UTF-8", "\"visi\xE8re\"", false},
      {"an overlong slash", "\"\xC0\xAF\"", false},
      {"a raw control character", "\"a\x01\"", false},
      {"an unknown escape", R"("\q")", false},
      {"a short \\u", R"("\u12")", false},
      {"a cut string", R"({"a": "b)", false},
      {"a trailing comma", R"([1, 2,])", false},
      {"something after the value", R"({} {})", false},
      {"HTML", "<html><body>Welcome</body></html>", false},
      {"nothing", "", false},
      {"spaces only", "   ", false},
      {"a leading zero", "01", false},
      {"a comment", "{} // done", false},
      {"single quotes", "{'a': 1}", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_json(c.text).has_value(), c.read) << c.what;
}

TEST(JsonValue, RefusesAbsurdNestingWithoutExhaustingTheStack) {
  // nested(2) gives [[]]. Depths 60 and 100 bracket the limit without fixing its exact value.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_json(nested(60)).has_value());
  EXPECT_FALSE(parse_json(nested(100)).has_value());
  // Never closed, so invalid at any depth: what counts is that the parser returns at all.
  EXPECT_FALSE(parse_json(std::string(1'000'000, '[')).has_value());
  EXPECT_FALSE(parse_json(nested(1'000'000)).has_value());
}

TEST(JsonValue, FindsMembersAndTellsTheirKinds) {
  std::optional<JsonValue> value = parse_json(
      R"({"files": {"local": {"path": "visi\u00e8re \"1\".g", "n": 12}}, "done": true,)"
      R"( "none": null, "list": ["a", 2], "done2": false, "emoji": "\ud83d\ude00"})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->kind, JsonValue::Kind::object);
  EXPECT_EQ(value->at({"files", "local", "path"})->as_string(), "visi\xC3\xA8re \"1\".g");
  EXPECT_EQ(value->at({"files", "local", "n"})->kind, JsonValue::Kind::number);
  EXPECT_EQ(value->at({"files", "local", "n"})->text, "12");
  // A number keeps its digits in text, yet as_string() does not pass it off as a string.
  EXPECT_EQ(value->at({"files", "local", "n"})->as_string(), std::nullopt);
  EXPECT_EQ(value->at({"files", "remote", "path"}), nullptr);
  // The path goes on through a boolean, which has no members: null again.
  EXPECT_EQ(value->at({"done", "path"}), nullptr);
  EXPECT_EQ(value->member("done")->as_bool(), true);
  EXPECT_EQ(value->member("done2")->as_bool(), false);
  EXPECT_EQ(value->member("none")->kind, JsonValue::Kind::null);
  EXPECT_EQ(value->member("none")->as_bool(), std::nullopt);
  EXPECT_EQ(value->member("list")->kind, JsonValue::Kind::array);
  ASSERT_EQ(value->member("list")->items.size(), 2u);
  EXPECT_EQ(value->member("list")->items[0].as_string(), "a");
  // "a" is an element of this array, not a member name.
  EXPECT_EQ(value->member("list")->member("a"), nullptr);
  EXPECT_EQ(value->member("emoji")->as_string(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(value->member("absent"), nullptr);
}

}  // namespace
}  // namespace upload
