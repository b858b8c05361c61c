#include "journal/journal_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using journal::JournalStep;
using namespace std::chrono_literals;

// The clock is the test's: each step is an acknowledged line at a time.
TEST(JournalPacing, WritesAtTheStartAtEachLayerAndAtMostEveryInterval) {
  struct Step {
    std::chrono::milliseconds at;
    unsigned long long layer;
    JournalStep expected;
  };
  const std::vector<Step> steps = {
      {0ms, 0, JournalStep::rewrite_and_sync},  // the first line
      {100ms, 0, JournalStep::none},
      {4999ms, 0, JournalStep::none},
      {5000ms, 0, JournalStep::rewrite},
      {5001ms, 1, JournalStep::rewrite_and_sync},  // a layer, however soon
      {5002ms, 2, JournalStep::rewrite_and_sync},
      {9000ms, 2, JournalStep::none},  // counted from the layer's write
      {10002ms, 2, JournalStep::rewrite},
      {60000ms, 2, JournalStep::rewrite},  // a long heating wait: once
      {60001ms, 2, JournalStep::none},
  };
  journal::JournalPacing pacing;
  const journal::JournalPacing::Clock::time_point start{};
  for (const Step& s : steps)
    EXPECT_EQ(pacing.step(start + s.at, s.layer), s.expected) << "at " << s.at.count() << " ms";
}

}  // namespace
