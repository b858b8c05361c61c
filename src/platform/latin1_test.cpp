/*
 * Checks the conversion with a table of inputs picked around the points where the output grows to
 * two bytes or its lead byte changes.
 */
#include "platform/latin1.h"

#include "text/latin1_literal.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Latin1ToUtf8, ConvertsEachByteToItsCodePoint) {
  struct Case {
    // A std::string, not a char pointer, so that the case with a NUL inside keeps all three bytes.
    std::string latin1;
    std::string utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"G1 X-2.5", "G1 X-2.5"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is text too
      {"\x7F", "\x7F"},                                  // last one-byte
      {"\x80", "\xC2\x80"},                              // first two-byte
      {"\xBF", "\xC2\xBF"},
      {"À"_latin1, "\xC3\x80"},                              // lead byte changes
      {"\xFF", "\xC3\xBF"},
      {"Fenêtre à"_latin1, "Fen\xC3\xAAtre \xC3\xA0"},
  };
  for (const Case& c : cases) EXPECT_EQ(latin1_to_utf8(c.latin1), c.utf8) << c.latin1;
}

}  // namespace
}  // namespace platform
