/*
 * Checks both sides of the 10 000 threshold and the largest 64-bit count, seven groups long.
 */
#include "text/grouped_count.h"

#include "text/latin1_literal.h"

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
      {10000, "10 000"_latin1},
      {2058164, "2 058 164"_latin1},
      {4116329, "4 116 329"_latin1},
      {18446744073709551615ull, "18 446 744 073 709 551 615"_latin1},
  };
  // An ordinary space in an expected text would fail here: the separator is the byte 0xA0.
  for (const Case& c : cases) EXPECT_EQ(grouped_count(c.count), c.written) << c.count;
}

}  // namespace
}  // namespace text
