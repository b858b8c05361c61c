/*
 * Checks wrap_rows through a table of texts, all wrapped at 10 columns, with the row limit set for
 * each case.
 */
#include "front/form/row_wrap.h"

#include <gtest/gtest.h>

namespace front {
namespace {

TEST(RowWrap, BreaksAtASpaceNearTheEndAndCutsWhatIsLeftPastTheLastRow) {
  struct Case {
    const char* name;
    const char* text;
    int rows;
    std::vector<std::string> wrapped;
  };
  const Case cases[] = {
      {"fits", "abc def", 3, {"abc def"}},
      {"exactly one row", "abcdefghij", 3, {"abcdefghij"}},
      {"at a space", "abcdef ghij klm", 3, {"abcdef", "ghij klm"}},
      {"spaces at the break dropped", "abcdefgh   ijk", 3, {"abcdefgh", "ijk"}},
      {"a long word is cut", "abcdefghijklmno", 3, {"abcdefghij", "klmno"}},
      {"a space too early is not taken", "ab cdefghijklm", 3, {"ab cdefghi", "jklm"}},
      {"past the last row", "aaaa bbbb cccc dddd eeee ffff", 2, {"aaaa bbbb", "cccc dd..."}},
      {"empty", "", 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In "past the last row", the second row keeps 10 - 3 = 7 bytes, "cccc dd", before the dots.
    // An empty text gives no rows at all, not one empty row.
    EXPECT_EQ(wrap_rows(c.text, 10, c.rows), c.wrapped);
  }
}

}  // namespace
}  // namespace front
