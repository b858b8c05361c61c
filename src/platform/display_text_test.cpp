#include "platform/display_text.h"

#include "text/latin1_literal.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DisplayText, OutsideTextShowsAsUtf8WithControlsAndInvalidBytesEscaped) {
  struct Case {
    std::string name;
    std::string on_utf8;
    std::string on_latin1;
  };
  const Case cases[] = {
      {"rodeza0.g", "rodeza0.g", "rodeza0.g"},
      // UTF-8 is read as UTF-8 on either output, not as two ISO-8859-1 letters.
      {"visi\xC3\xA8re.g", "visi\xC3\xA8re.g", "visi\xE8re.g"},
      {"d\xC3\xA9j\xC3\xA0", "d\xC3\xA9j\xC3\xA0", "d\xE9j\xE0"},
      {"\xE6\x97\xA5.g", "\xE6\x97\xA5.g", "\\u65E5.g"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\\u01F600"},
      {"a\nb\x1B[2J\x7F", "a\\x0Ab\\x1B[2J\\x7F", "a\\x0Ab\\x1B[2J\\x7F"},
      // A host's path that would retitle, clear and colour the terminal.
      {"\x1B]0;PWNED\x07\x1B[2J\x1B[31m", "\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[31m",
       "\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[31m"},
      // The upper control characters, raw or as UTF-8 (U+009B is a CSI).
      {"a\x9B" "2Jb", "a\\x9B" "2Jb", "a\\x9B" "2Jb"},
      {"a\xC2\x9B" "2Jb", "a\\xC2\\x9B" "2Jb", "a\\xC2\\x9B" "2Jb"},
      {"\xC2\x85x", "\\xC2\\x85x", "\\xC2\\x85x"},
      // Bytes that are no UTF-8.
      {"vis\xE8re", "vis\\xE8re", "vis\\xE8re"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},  // a lone surrogate
      {"\xC0\xAF", "\\xC0\\xAF", "\\xC0\\xAF"},                  // an overlong slash
      {"ab\xE2\x82", "ab\\xE2\\x82", "ab\\xE2\\x82"},            // cut short
      // The marks themselves, inside a name, stay inside it.
      {"a\x01" "b\x02" "c", "a\\x01" "b\\x02" "c", "a\\x01" "b\\x02" "c"},
  };
  for (const Case& c : cases) {
    std::string message = "Fichier créé: "_latin1 + shown_name(c.name) + " (fin)";
    EXPECT_EQ(display_as_utf8(message), "Fichier cr\xC3\xA9\xC3\xA9: " + c.on_utf8 + " (fin)")
        << c.name;
    EXPECT_EQ(display_as_latin1(message), "Fichier créé: "_latin1 + c.on_latin1 + " (fin)")
        << c.name;
  }
}

TEST(DisplayText, TextWithoutNamesIsOnlyConverted) {
  EXPECT_EQ(display_as_utf8("température"_latin1), "temp\xC3\xA9rature");
  EXPECT_EQ(display_as_latin1("température"_latin1), "température"_latin1);
  EXPECT_EQ(display_as_utf8(shown_name("a") + "é"_latin1 + shown_name("\xC3\xA9")),
            "a\xC3\xA9\xC3\xA9");
}

// A terminal without accents (the C locale) gets the form's stand-ins; a
// name's letters beyond ASCII come escaped, never as raw bytes.
TEST(DisplayText, AsciiOutputTakesTheLettersWithoutTheirAccents) {
  EXPECT_EQ(display_as_ascii("Fichier créé: "_latin1 + shown_name("visi\xC3\xA8re\n") +
                             " (4 116 329 lignes) à 200 °C"_latin1),
            "Fichier cree: visi\\u00E8re\\x0A (4 116 329 lignes) a 200  C");
  EXPECT_EQ(display_as_ascii(shown_name("\xC4\x9B" "1\xE6\x97\xA5\xE8")), "\\u011B1\\u65E5\\xE8");
}

// Lines are fitted to the terminal one byte a column: each stand-in is one
// character, the degree sign's too.
TEST(DisplayText, AsciiStandInsTakeOneColumnEach) {
  const std::string help = "  --temperature °C      température de chauffe en °C\n"_latin1;
  const std::string shown = display_as_ascii(help);
  EXPECT_EQ(shown, "  --temperature  C      temperature de chauffe en  C\n");
  EXPECT_EQ(shown.size(), help.size());
}

}  // namespace
}  // namespace platform
