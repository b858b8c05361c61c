#include "summary/motion_planner.h"

#include <algorithm>
#include <cmath>

namespace summary {

// Speeds are kept squared, as firmware keeps them: the passes then add and
// compare without a square root, and one root per move gives its speeds.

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

// In binary floating point sqrt(v * v) is |v| exactly, as long as the
// square neither overflows nor underflows: along one axis the root can be
// skipped without changing a bit of the result.
bool root_of_square_is_exact(double magnitude) {
  return magnitude > 1e-150 && magnitude < 1e150;
}

// |(x, y, z)| of |delta|. Most moves go along one axis, and their length is
// that axis's distance.
double head_length(const Axes& delta) {
  double x = std::fabs(delta[0]), y = std::fabs(delta[1]), z = std::fabs(delta[2]);
  int moving = (x != 0.0) + (y != 0.0) + (z != 0.0);
  if (moving == 0) return 0.0;
  if (moving == 1 && root_of_square_is_exact(x + y + z)) return x + y + z;
  return std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
}

}  // namespace

double trapezoid_seconds(double length, double entry, double exit, double nominal,
                         double acceleration) {
  nominal = std::max({nominal, entry, exit});
  // Cruising all the way through, as most moves do: the terms of speeding up
  // and slowing down below are zero, and this is what is left of them. (With
  // squares out of range they are not.)
  if (entry == nominal && exit == nominal && acceleration > 0.0 &&
      root_of_square_is_exact(nominal))
    return length / nominal;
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
    : limits_(limits),
      rest_squared_(limits.minimum_speed * limits.minimum_speed),
      start_speed_(limits.minimum_speed),
      start_squared_(rest_squared_) {}

void MotionPlanner::add_move(const Axes& delta, double feed) {
  double xyz = head_length(delta);
  // The path length is that of the head; only a move of the filament alone
  // is measured along the filament.
  double length = xyz > 0.0 ? xyz : std::fabs(delta[3]);
  if (length == 0.0 || !(feed > 0.0)) return;

  double per_mm = 1.0 / length;
  Axes share;
  for (std::size_t i = 0; i < 4; ++i) share[i] = std::fabs(delta[i]) * per_mm;
  Move move;
  move.length = length;
  move.nominal = limited_by_axes(feed, share, limits_.max_feed);
  move.acceleration = limited_by_axes(limits_.acceleration, share, limits_.max_acceleration);
  move.reach = 2.0 * move.acceleration * length;

  // The direction includes E: turning from a head move to a filament-only
  // move is a corner like any other. When the head or the filament moves
  // alone, the full length is the path length (see head_length).
  double per_full = per_mm;
  if (xyz > 0.0 && delta[3] != 0.0)
    per_full = 1.0 / std::sqrt(xyz * xyz + delta[3] * delta[3]);
  else if (!root_of_square_is_exact(length))
    per_full = 1.0 / std::sqrt(length * length);
  Axes direction;
  for (std::size_t i = 0; i < 4; ++i) direction[i] = delta[i] * per_full;
  double nominal_squared = move.nominal * move.nominal;
  move.max_entry = rest_squared_;
  if (last_nominal_squared_ > 0.0) {
    double junction =
        junction_speed_squared(last_direction_, direction, move.acceleration);
    move.max_entry =
        std::max(std::min({junction, nominal_squared, last_nominal_squared_}), rest_squared_);
  }
  last_direction_ = direction;
  last_nominal_squared_ = nominal_squared;

  at(count_) = move;
  ++count_;
  plan_backward();
  if (count_ == lookahead_moves) run_oldest();
}

// The acceleration through a corner is along the change of direction, so the
// axes' limits apply along that. Returns the squared speed.
double MotionPlanner::junction_speed_squared(const Axes& before, const Axes& after,
                                             double acceleration) {
  double cos_theta = 0.0;
  for (std::size_t i = 0; i < 4; ++i) cos_theta -= before[i] * after[i];
  if (cos_theta > straight_cosine) return rest_squared_;
  if (cos_theta < -straight_cosine) return HUGE_VAL;  // straight on
  // A toolpath turns through the same few angles over and over (mostly right
  // angles): the roots and the speed are worked out again only when the
  // angle or the acceleration changes.
  if (cos_theta != corner_.cos_theta) {
    corner_.cos_theta = cos_theta;
    // |after - before|² of two unit vectors.
    corner_.per_change = 1.0 / std::sqrt(2.0 + 2.0 * cos_theta);
    corner_.sin_half = std::sqrt(0.5 * (1.0 - cos_theta));
    corner_.acceleration = not_yet;
  }
  Axes change;
  for (std::size_t i = 0; i < 4; ++i)
    change[i] = std::fabs(after[i] - before[i]) * corner_.per_change;
  acceleration = limited_by_axes(acceleration, change, limits_.max_acceleration);
  if (acceleration != corner_.acceleration) {
    corner_.acceleration = acceleration;
    corner_.speed_squared = acceleration * limits_.junction_deviation * corner_.sin_half /
                            (1.0 - corner_.sin_half);
  }
  return corner_.speed_squared;
}

void MotionPlanner::stop() {
  while (count_ > 0) run_oldest();
  last_nominal_squared_ = 0.0;
  start_speed_ = limits_.minimum_speed;
  start_squared_ = rest_squared_;
}

// Every move must be able to slow down to whatever the next allows, the
// newest to a stop. Entries only ever rise as moves arrive, so the pass ends
// at the first move whose entry it leaves as it was.
void MotionPlanner::plan_backward() {
  double exit = rest_squared_;
  for (std::size_t i = count_; i-- > 0;) {
    Move& m = at(i);
    double entry = std::min(m.max_entry, exit + m.reach);
    if (i + 1 < count_ && entry == m.entry) break;
    m.entry = entry;
    exit = entry;
  }
}

// The forward pass, one move at a time as the machine takes them: the oldest
// move leaves at the next one's entry, or as fast as it can accelerate to.
void MotionPlanner::run_oldest() {
  Move& m = at(0);
  double exit_squared = std::min(count_ > 1 ? at(1).entry : rest_squared_, start_squared_ + m.reach);
  // Most moves leave at the speed the one before left at: no new root.
  if (exit_squared != last_root_.squared) last_root_ = {exit_squared, std::sqrt(exit_squared)};
  double exit = last_root_.root;
  seconds_ += trapezoid_seconds(m.length, start_speed_, exit, m.nominal, m.acceleration);
  start_speed_ = exit;
  start_squared_ = exit_squared;
  first_ = (first_ + 1) % lookahead_moves;
  --count_;
}

}  // namespace summary
