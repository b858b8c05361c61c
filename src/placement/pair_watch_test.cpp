#include "placement/pair_watch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace placement {
namespace {

constexpr double M = 1e6;

// One period as the watcher sees it, and what it did after a choose_anew:
// the promise of the pair it moved to, or -1 when no pair was free.
struct Period {
  double rate;
  bool busy = false;
  double moved_to_promise = 0;
};

struct MadeUpRun {
  std::string name;
  double promise;
  std::vector<Period> periods;
  std::vector<WatchStep> steps;
  std::vector<WatchCause> causes;
};

// A run by its name, not its bytes, in test listings and failures.
void PrintTo(const MadeUpRun& run, std::ostream* out) { *out << run.name; }

class PairWatchRuns : public ::testing::TestWithParam<MadeUpRun> {};

TEST_P(PairWatchRuns, DecideAsTheRunGoes) {
  const MadeUpRun& run = GetParam();
  PairWatch watch(run.promise);
  std::vector<WatchStep> steps;
  std::vector<WatchCause> causes;
  for (const Period& period : run.periods) {
    const WatchVerdict verdict = watch.judge(period.rate, period.busy);
    steps.push_back(verdict.step);
    causes.push_back(verdict.cause);
    if (verdict.step != WatchStep::choose_anew) continue;
    if (period.moved_to_promise < 0) {
      watch.not_moved();
    } else {
      watch.moved(period.moved_to_promise);
    }
  }
  EXPECT_EQ(steps, run.steps);
  EXPECT_EQ(causes, run.causes);
}

using S = WatchStep;
using C = WatchCause;

INSTANTIATE_TEST_SUITE_P(
    PairWatch, PairWatchRuns,
    ::testing::Values(
        MadeUpRun{"SteadyPaceStays", 2.4 * M, {{5.2 * M}, {5.9 * M}, {5.4 * M}, {4.9 * M}},
            {S::stay, S::stay, S::stay, S::stay}, {C::none, C::none, C::none, C::none}},
        // Swings that stay above half the best are noise, not a lost pair.
        MadeUpRun{"SwingsAboveHalfTheBestStay", 0, {{6 * M}, {3.1 * M}, {6 * M}},
            {S::stay, S::stay, S::stay}, {C::none, C::none, C::none}},
        MadeUpRun{"PaceFallingForGoodMovesThePair", 2.4 * M,
            {{5.5 * M}, {1.3 * M, false, 2.4 * M}, {5.6 * M}},
            {S::stay, S::choose_anew, S::stay}, {C::none, C::behind_best, C::none}},
        // The run's best never showed the pair's real pace: only the probe's
        // promise tells.
        MadeUpRun{"SlowFromTheStartMovesForThePromise", 2.4 * M,
            {{0.8 * M, false, 2.4 * M}, {5.1 * M}, {5.3 * M}},
            {S::choose_anew, S::stay, S::stay}, {C::short_of_probe, C::none, C::none}},
        // Hardware threads of one core: the probe's round trip is short and
        // the lines' own work sets the pace; one move shows that, no more.
        MadeUpRun{"UnreachablePromiseIsDroppedAfterOneMove", 10 * M,
            {{5 * M, false, 11 * M}, {5.2 * M}, {5.1 * M}, {4.9 * M}},
            {S::choose_anew, S::stay, S::stay, S::stay},
            {C::short_of_probe, C::none, C::none, C::none}},
        MadeUpRun{"PromiseKeptWhenTheMoveHelped", 4 * M,
            {{1 * M, false, 4 * M}, {5 * M}, {1.2 * M, false, 4 * M}},
            {S::choose_anew, S::stay, S::choose_anew},
            {C::short_of_probe, C::none, C::behind_best}},
        MadeUpRun{"NoPairFreeTriesAgainNextPeriod", 0,
            {{5 * M}, {1 * M, false, -1}, {1 * M, false, 0}, {5 * M}},
            {S::stay, S::choose_anew, S::choose_anew, S::stay},
            {C::none, C::behind_best, C::behind_best, C::none}},
        MadeUpRun{"BusyProcessorMovesThePair", 0, {{5 * M}, {4 * M, true}, {5 * M}},
            {S::stay, S::choose_anew, S::stay}, {C::none, C::busy, C::none}},
        // Out of moves: one period where the system likes, then back to the
        // last pair if that went slower.
        MadeUpRun{"OutOfMovesTriesUnpinnedThenGoesBack", 0,
            {{6 * M}, {1 * M}, {1 * M}, {1 * M}, {1.1 * M}, {0.5 * M}, {0.5 * M}},
            {S::stay, S::choose_anew, S::choose_anew, S::choose_anew, S::let_go, S::pin_again,
             S::stop},
            {C::none, C::behind_best, C::behind_best, C::behind_best, C::behind_best,
             C::slower_unpinned, C::none}},
        MadeUpRun{"OutOfMovesStaysUnpinnedWhenThatIsFaster", 0,
            {{6 * M}, {1 * M}, {1 * M}, {1 * M}, {1.1 * M}, {2 * M}, {2 * M}},
            {S::stay, S::choose_anew, S::choose_anew, S::choose_anew, S::let_go, S::stop,
             S::stop},
            {C::none, C::behind_best, C::behind_best, C::behind_best, C::behind_best, C::none,
             C::none}},
        MadeUpRun{"BusyOutOfMovesLetsGoForGood", 0,
            {{5 * M, true}, {5 * M, true}, {5 * M, true}, {5 * M, true}, {0.1 * M}},
            {S::choose_anew, S::choose_anew, S::choose_anew, S::let_go, S::stop},
            {C::busy, C::busy, C::busy, C::busy, C::none}}),
    [](const ::testing::TestParamInfo<MadeUpRun>& info) { return info.param.name; });

TEST(PairWatch, PromiseComesFromTheRoundTrip) {
  EXPECT_EQ(promised_rate(0), 0);
  // A line takes a few round trips' worth of time at most.
  EXPECT_GT(promised_rate(85), 1 * M);
  EXPECT_LT(promised_rate(85), 1e9 / 85);
  EXPECT_GT(promised_rate(40), promised_rate(85));
}

}  // namespace
}  // namespace placement
