#pragma once

#include <cstddef>

// What to do, period after period, with the pair of processors the channel's
// two threads were placed on. Kept apart from the threads so that the rules
// can be tried on made-up runs.
namespace placement {

enum class WatchStep {
  stay,          // the pair serves
  choose_anew,   // probe again, away from this pair's busy or slow processors
  let_go,        // out of moves: leave both threads where the system likes
  pin_again,     // the system's choice went slower: back to the last pair
  stop,          // nothing more to decide in this run
};

enum class WatchCause {
  none,
  busy,             // a thread kept waiting for its processor
  behind_best,      // the pace fell far under the run's best period
  short_of_probe,   // the pace stays far under what the probe promised
  slower_unpinned,  // let go, the run went slower than on the last pair
};

struct WatchVerdict {
  WatchStep step = WatchStep::stay;
  WatchCause cause = WatchCause::none;
  double rate = 0;     // the period's pace, lines a second
  double against = 0;  // the pace it fell short of
};

// The least pace, in lines a second, that a pair whose round trip the probe
// measured should give; 0 when nothing was measured.
double promised_rate(double round_trip_ns);

class PairWatch {
 public:
  explicit PairWatch(double promised_rate);

  // One period's pace, and whether a thread kept waiting for its processor.
  WatchVerdict judge(double rate, bool busy);

  // After choose_anew: the threads are on a new pair, with its own promise.
  void moved(double promised_rate);
  // After choose_anew: no pair was free; the next period may try again.
  void not_moved() { moving_for_promise_ = false; }

 private:
  double promise_;
  double best_ = 0;
  std::size_t moves_ = 0;
  // The pace before a move made only for the promise; 0: none.
  double before_promise_move_ = 0;
  bool moving_for_promise_ = false;
  bool let_go_ = false;
  bool over_ = false;
  double last_pinned_rate_ = 0;
};

}  // namespace placement
