#include "placement/pair_watch.h"

#include <algorithm>

namespace placement {
namespace {

// On a virtual machine a pair that passed lines fast can turn several times
// slower for the rest of a run, with neither thread seen waiting for its
// processor. A period under this share of the run's best has lost its pair.
constexpr double behind_share = 0.5;
// So has a run that takes this many of the probe's round trips for a line,
// unless moving does not make it clearly faster: the work on each line, not
// the pair, sets the pace then.
constexpr double probe_round_trips_per_line = 5;
constexpr double clearly_faster = 1.25;
// Pairs chosen anew in a run before both threads are let go.
constexpr std::size_t most_moves = 3;

}  // namespace

double promised_rate(double round_trip_ns) {
  return round_trip_ns > 0 ? 1e9 / (probe_round_trips_per_line * round_trip_ns) : 0;
}

PairWatch::PairWatch(double promised_rate) : promise_(promised_rate) {}

WatchVerdict PairWatch::judge(double rate, bool busy) {
  WatchVerdict verdict;
  verdict.rate = rate;
  if (over_) {
    verdict.step = WatchStep::stop;
    return verdict;
  }
  if (let_go_) {
    // One period where the system likes, against the last pair's pace.
    over_ = true;
    verdict.step = WatchStep::stop;
    if (rate < last_pinned_rate_) {
      verdict = {WatchStep::pin_again, WatchCause::slower_unpinned, rate, last_pinned_rate_};
    }
    return verdict;
  }
  if (moving_for_promise_ && rate < clearly_faster * before_promise_move_) promise_ = 0;
  moving_for_promise_ = false;
  if (busy) {
    verdict.cause = WatchCause::busy;
  } else if (rate < behind_share * best_) {
    verdict.cause = WatchCause::behind_best;
    verdict.against = best_;
  } else if (rate < promise_) {
    verdict.cause = WatchCause::short_of_probe;
    verdict.against = promise_;
  }
  best_ = std::max(best_, rate);
  if (verdict.cause == WatchCause::none) return verdict;
  if (moves_ < most_moves) {
    ++moves_;
    verdict.step = WatchStep::choose_anew;
    if (verdict.cause == WatchCause::short_of_probe) {
      moving_for_promise_ = true;
      before_promise_move_ = rate;
    }
    return verdict;
  }
  verdict.step = WatchStep::let_go;
  let_go_ = true;
  last_pinned_rate_ = rate;
  // A busy processor would slow any pair down again: no way back.
  over_ = busy;
  return verdict;
}

void PairWatch::moved(double promised) {
  if (promise_ > 0) promise_ = promised;
}

}  // namespace placement
