#include "text/json_text.h"

#include <string>

#include <gtest/gtest.h>

namespace text {
namespace {

// Strings the program writes: always valid JSON, and what a terminal would
// take as a command is escaped.
TEST(JsonText, StringsStayValidJsonAndCannotDriveATerminal) {
  struct Case {
    std::string text;
    const char* json;
  } cases[] = {
      {"rodeza0.g", R"("rodeza0.g")"},
      {"sous/dossier/visi\xC3\xA8re.g", "\"sous/dossier/visi\xC3\xA8re.g\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"a \"b\" \\ c / d", R"("a \"b\" \\ c / d")"},
      {"tab\tnew\nline\x01\x1B[2J", R"("tab\tnew\nline\u0001\u001b[2J")"},
      {"del\x7F", R"("del\u007f")"},
      // U+009B, a CSI to some terminals, and U+0080; U+00A0 stays.
      {"\xC2\x9B" "31m\xC2\x80\xC2\xA0", "\"\\u009b31m\\u0080\xC2\xA0\""},
      // Not UTF-8: an ISO-8859-1 letter, a cut sequence, a surrogate.
      {"visi\xE8re", "\"visi\xEF\xBF\xBDre\""},
      {"cut\xC3", "\"cut\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
  EXPECT_EQ(json_string(std::string("a\0b", 3)), R"("a\u0000b")");
}

// A name that is not UTF-8 cannot be told by its string alone: its bytes
// follow, so that a reader finds the very file.
TEST(JsonText, FileNamesThatAreNotUtf8CarryTheirBytes) {
  struct Case {
    std::string name;
    const char* member;
  } cases[] = {
      {"rodeza0.g", R"("file":"rodeza0.g")"},
      {"visi\xC3\xA8re.g", "\"file\":\"visi\xC3\xA8re.g\""},
      {"del\x7F.g", R"("file":"del\u007f.g")"},
      {"bad\xFF\xFE.g", "\"file\":\"bad\xEF\xBF\xBD\xEF\xBF\xBD.g\",\"file_hex\":\"626164fffe2e67\""},
      {"\xED\xA0\x80", "\"file\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\"file_hex\":\"eda080\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_file_member("file", c.name), c.member) << c.name;
}

}  // namespace
}  // namespace text
