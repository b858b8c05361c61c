/*
 * Checks the X lists and the moves made from them. Lists come from build_ascending and go forward
 * or backward through a Generator whose lines a recording sink keeps, so a test can compare
 * printed text with the generator's state. E is never reset within a test, so tests that send
 * several moves compare the X part alone or the final total.
 */
#include "toolpath/sweep.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "recording_sink.h"

namespace toolpath {
namespace {

std::vector<float> values_of(const SweepList& list) {
  return std::vector<float>(list.begin(), list.end());
}

TEST(BuildAscending, CountsFollowSinglePrecisionSteps) {
  SweepList base;
  build_ascending(base, -71.0f, 71.0f);
  std::vector<float> v = values_of(base);
  // 142 / 0.04 gives 3550 values, the end itself excluded.
  ASSERT_EQ(v.size(), 3550u);
  EXPECT_EQ(v.front(), -71.0f);
  // Exact steps would end at 70.96; rounding to float at each step adds up to this.
  EXPECT_EQ(static_cast<double>(v.back()), 70.96248626708984);
  // Would be 0 with exact steps. It would print as 0.001, which the window in emit_x prevents.
  EXPECT_EQ(static_cast<double>(v[1775]), 0.0012438753619790077);

  SweepList empty;
  // The end is exclusive, so equal bounds give nothing.
  build_ascending(empty, 1.0f, 1.0f);
  EXPECT_EQ(empty.size(), 0u);

  SweepList single;
  build_ascending(single, 0.0f, 0.04f);
  EXPECT_EQ(values_of(single), std::vector<float>{0.0f});
}

TEST(BuildAscending, AppendsAfterExistingValues) {
  SweepList list;
  build_ascending(list, 0.0f, 0.04f);
  // The next value, 5.08, is past the end.
  build_ascending(list, 5.0f, 5.05f);
  EXPECT_EQ(values_of(list), (std::vector<float>{0.0f, 5.0f, 5.04f}));
}

class SweepTest : public ::testing::Test {
 protected:
  SweepTest() : generator(values, sink) {}
  void SetUp() override { set_speed("230"); }
  void set_speed(const char* text) {
    set_field_text(values.speed, text);
    // The generator took its view in its constructor, before the field was filled, so it has to be
    // taken again after each change.
    generator.speed_text = field_text(values.speed);
  }

  // values and sink must stay declared before generator, which reads values in its constructor and
  // keeps references to both.
  EnteredValues values;
  test_support::RecordingSink sink;
  Generator generator;
};

TEST_F(SweepTest, EmitXAdvancesEBeforePrinting) {
  emit_x(generator, -71.0f);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0], "G1 F230 E0.003 X-71.000");
  EXPECT_EQ(generator.tool.e, static_cast<float>(0.003));
  EXPECT_EQ(sink.lines_without_feed, 0);
}

TEST_F(SweepTest, EmitXPrintsZeroInsideTheNearZeroWindow) {
  struct Case {
    float value;
    const char* x;
  } cases[] = {
      {static_cast<float>(0.0012438753619790077), "X0.000"},
      {-0.0004f, "X0.000"},  // not "X-0.000"
      {0.009f, "X0.000"},    // widened, just below 0.009
      {-0.001f, "X-0.001"},  // widened, just below -0.001
      {0.0095f, "X0.009"},
      {-0.0f, "X0.000"},
  };
  for (const Case& c : cases) {
    sink.lines.clear();
    emit_x(generator, c.value);
    ASSERT_EQ(sink.lines.size(), 1u);
    const std::string& line = sink.lines[0];
    // Takes the last word alone, since E differs from case to case.
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), c.x) << c.value;
  }
}

TEST_F(SweepTest, SweepsPrintTheSpeedTextAsTyped) {
  set_speed("0230");
  emit_x(generator, -71.0f);
  EXPECT_EQ(sink.lines[0], "G1 F0230 E0.003 X-71.000");
}

TEST_F(SweepTest, BackwardSweepKeepsTheListOrder) {
  SweepList list;
  build_ascending(list, -1.0f, 1.0f);
  std::vector<float> before = values_of(list);
  sweep_x_backward(generator, list);
  EXPECT_EQ(values_of(list), before);
  std::vector<std::string> first(sink.lines);
  sink.lines.clear();
  sweep_x_backward(generator, list);
  ASSERT_EQ(sink.lines.size(), first.size());
  // Same coordinates in the same order, while E keeps growing.
  for (std::size_t i = 0; i < first.size(); ++i) {
    // Cut from " X" on, because E has moved on between the two sweeps.
    EXPECT_EQ(first[i].substr(first[i].find(" X")), sink.lines[i].substr(sink.lines[i].find(" X")));
    EXPECT_NE(first[i], sink.lines[i]);
  }
  // The list runs from -1 in steps of 0.04 and stops below 1, so a backward sweep starts at 0.96.
  EXPECT_EQ(first.front().substr(first.front().find(" X")), " X0.960");
}

TEST_F(SweepTest, TwentyBaseSweepsBringEToTheRoundedTotal) {
  SweepList base;
  build_ascending(base, -71.0f, 71.0f);
  for (int i = 0; i < 10; ++i) {
    sweep_x_forward(generator, base);
    sweep_x_backward(generator, base);
  }
  ASSERT_EQ(sink.lines.size(), 71000u);
  // 71000 moves of 0.003 would make 213 exactly; the extra 0.118 is float rounding, and a sum kept
  // in double would not match.
  EXPECT_EQ(sink.lines.back(), "G1 F230 E213.118 X-71.000");
}

TEST_F(SweepTest, StopsAtTheFirstRefusedLine) {
  sink.refuse_after = 3;
  SweepList base;
  build_ascending(base, -71.0f, 71.0f);
  sweep_x_forward(generator, base);
  EXPECT_TRUE(generator.stopped);
  // The refusal ends the sweep itself, not just the sending: 3 of 3550 values were taken.
  EXPECT_EQ(sink.lines.size(), 3u);
}

}  // namespace
}  // namespace toolpath
