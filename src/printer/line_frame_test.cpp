/*
 * Compares framed lines and their length bound with forms written out in full.
 */
#include "printer/line_frame.h"

#include <gtest/gtest.h>

namespace {

TEST(LineFrame, NumbersAndSumsAsTheFirmwareChecksThem) {
  struct Case {
    std::uint64_t number;
    const char* text;
    const char* framed;
  } const cases[] = {
      {0, "M110 N0", "N0 M110 N0*125"},
      {1, "G90", "N1 G90*17"},
      {4, "M109 S200", "N4 M109 S200*110"},
      {4116330, "M105", "N4116330 M105*37"},
  };
  // Not empty at first and reused by each case, so a frame_line() that appended would fail.
  std::string out = "left over";
  for (const Case& c : cases) {
    printer::frame_line(c.number, c.text, out);
    EXPECT_EQ(out, c.framed);
    const std::size_t star = out.rfind('*');
    // Sums the bytes before '*' again, as a receiver would, and compares the result with the
    // digits sent.
    EXPECT_EQ(std::to_string(printer::line_checksum(std::string_view(out).substr(0, star))),
              out.substr(star + 1));
  }
}

TEST(LineFrame, LongestFormCountsTheNumberAndAThreeDigitSum) {
  EXPECT_EQ(printer::framed_length_at_most(9, 3), std::string("N9 G90*255").size());
  EXPECT_EQ(printer::framed_length_at_most(10, 3), std::string("N10 G90*255").size());
  EXPECT_EQ(printer::framed_length_at_most(4117329, 10), 1u + 7 + 1 + 10 + 4);
}

}  // namespace
