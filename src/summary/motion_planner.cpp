#include "summary/motion_planner.h"

#include <algorithm>
#include <cmath>

namespace summary {

namespace {

// Above this cosine two directions count as the same or as opposite: the
// firmware's own cut-off, which keeps the formula away from 0/0.
constexpr double straight_cosine = 0.999999;

// |value| along |share| (each axis's part of the motion) cut so that no axis
// goes beyond its |limit|.
double limited_by_axes(double value, const Axes& share, const Axes& limit) {
  for (std::size_t i = 0; i < 4; ++i)
    if (share[i] * value > limit[i]) value = limit[i] / share[i];
  return value;
}

// The acceleration through a corner is along the change of direction, so the
// axes' limits apply along that.
double junction_speed(const Axes& before, const Axes& after, double acceleration,
                      const MotionLimits& limits) {
  double cos_theta = 0.0;
  for (std::size_t i = 0; i < 4; ++i) cos_theta -= before[i] * after[i];
  if (cos_theta > straight_cosine) return limits.minimum_speed;  // turning back
  if (cos_theta < -straight_cosine) return HUGE_VAL;             // straight on
  Axes change;
  double norm = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    change[i] = std::fabs(after[i] - before[i]);
    norm += change[i] * change[i];
  }
  norm = std::sqrt(norm);
  for (double& c : change) c /= norm;
  acceleration = limited_by_axes(acceleration, change, limits.max_acceleration);
  double sin_half = std::sqrt(0.5 * (1.0 - cos_theta));
  return std::sqrt(acceleration * limits.junction_deviation * sin_half / (1.0 - sin_half));
}

}  // namespace

double trapezoid_seconds(double length, double entry, double exit, double nominal,
                         double acceleration) {
  nominal = std::max({nominal, entry, exit});
  double rise = (nominal * nominal - entry * entry) / (2.0 * acceleration);
  double fall = (nominal * nominal - exit * exit) / (2.0 * acceleration);
  if (rise + fall <= length)
    return (2.0 * nominal - entry - exit) / acceleration + (length - rise - fall) / nominal;
  // Too short to reach the cruise speed: accelerate to a peak, then slow down.
  double peak = std::sqrt(acceleration * length + 0.5 * (entry * entry + exit * exit));
  peak = std::max({peak, entry, exit});
  return (2.0 * peak - entry - exit) / acceleration;
}

MotionPlanner::MotionPlanner(const MotionLimits& limits)
    : limits_(limits), start_speed_(limits.minimum_speed) {}

void MotionPlanner::add_move(const Axes& delta, double feed) {
  double xyz = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
  // The path length is that of the head; only a move of the filament alone
  // is measured along the filament.
  double length = xyz > 0.0 ? xyz : std::fabs(delta[3]);
  if (length == 0.0 || !(feed > 0.0)) return;

  Axes share;
  for (std::size_t i = 0; i < 4; ++i) share[i] = std::fabs(delta[i]) / length;
  Move move;
  move.length = length;
  move.nominal = limited_by_axes(feed, share, limits_.max_feed);
  move.acceleration = limited_by_axes(limits_.acceleration, share, limits_.max_acceleration);

  // The direction includes E: turning from a head move to a filament-only
  // move is a corner like any other.
  double full = std::sqrt(xyz * xyz + delta[3] * delta[3]);
  Axes direction;
  for (std::size_t i = 0; i < 4; ++i) direction[i] = delta[i] / full;
  if (last_nominal_ > 0.0) {
    move.max_entry = std::min({junction_speed(last_direction_, direction, move.acceleration,
                                              limits_),
                               move.nominal, last_nominal_});
  } else {
    move.max_entry = limits_.minimum_speed;
  }
  move.max_entry = std::max(move.max_entry, limits_.minimum_speed);
  last_direction_ = direction;
  last_nominal_ = move.nominal;

  at(count_) = move;
  ++count_;
  plan_backward();
  if (count_ == lookahead_moves) run_oldest(limits_.minimum_speed);
}

void MotionPlanner::stop() {
  while (count_ > 0) run_oldest(limits_.minimum_speed);
  last_nominal_ = 0.0;
  start_speed_ = limits_.minimum_speed;
}

// Every move must be able to slow down to whatever the next allows, the
// newest to a stop. Entries only ever rise as moves arrive, so the pass ends
// at the first move whose entry it leaves as it was.
void MotionPlanner::plan_backward() {
  double exit = limits_.minimum_speed;
  for (std::size_t i = count_; i-- > 0;) {
    Move& m = at(i);
    double entry = std::min(m.max_entry, std::sqrt(exit * exit + 2.0 * m.acceleration * m.length));
    if (i + 1 < count_ && entry == m.entry) break;
    m.entry = entry;
    exit = entry;
  }
}

// The forward pass, one move at a time as the machine takes them: the oldest
// move leaves at the next one's entry, or as fast as it can accelerate to.
void MotionPlanner::run_oldest(double exit_limit) {
  Move& m = at(0);
  double exit = count_ > 1 ? at(1).entry : exit_limit;
  exit = std::min(exit, std::sqrt(start_speed_ * start_speed_ + 2.0 * m.acceleration * m.length));
  seconds_ += trapezoid_seconds(m.length, start_speed_, exit, m.nominal, m.acceleration);
  start_speed_ = exit;
  first_ = (first_ + 1) % lookahead_moves;
  --count_;
}

}  // namespace summary
