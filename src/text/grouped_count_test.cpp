#include "text/grouped_count.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(GroupedCount, GroupsLargeCountsByThreeWithANoBreakSpace) {
  struct Case {
    std::uint64_t count;
    const char* written;
  } cases[] = {
      {0, "0"},
      {9999, "9999"},
      {10000, "10\xA0" "000"},
      {2058164, "2\xA0" "058\xA0" "164"},
      {4116329, "4\xA0" "116\xA0" "329"},
      {18446744073709551615ull, "18\xA0" "446\xA0" "744\xA0" "073\xA0" "709\xA0" "551\xA0" "615"},
  };
  for (const Case& c : cases) EXPECT_EQ(grouped_count(c.count), c.written) << c.count;
}

}  // namespace
}  // namespace text
