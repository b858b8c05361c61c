/*
 * Walks the factor from normal to its upper bound, down to the lower one and back, then checks the
 * command's text.
 */
#include "printer/speed_factor.h"

#include <gtest/gtest.h>

namespace printer {
namespace {

TEST(SpeedFactor, StepsWithinItsBoundsAndComesBack) {
  SpeedFactor factor;
  EXPECT_EQ(factor.percent(), 100);
  EXPECT_FALSE(factor.reset());
  int steps_up = 0;
  while (factor.faster()) ++steps_up;
  EXPECT_EQ(steps_up, 10);
  EXPECT_EQ(factor.percent(), 200);
  EXPECT_FALSE(factor.faster());
  EXPECT_EQ(factor.percent(), 200);
  // From 200 down to 50 by tens is 15 steps; the refused step at 50 ends the loop.
  int steps_down = 0;
  while (factor.slower()) ++steps_down;
  EXPECT_EQ(steps_down, 15);
  EXPECT_EQ(factor.percent(), 50);
  EXPECT_TRUE(factor.reset());
  EXPECT_EQ(factor.percent(), 100);
}

TEST(SpeedFactor, CommandNamesThePercent) {
  EXPECT_EQ(speed_factor_command(100), "M220 S100");
  EXPECT_EQ(speed_factor_command(50), "M220 S50");
}

}  // namespace
}  // namespace printer
