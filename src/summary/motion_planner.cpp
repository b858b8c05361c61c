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

// |(x, y, z)| of |delta_d|. Most moves go along one axis, and their length is
// that axis's distance.
double head_d(const Axes& delta_d) {
  double x = std::fabs(delta_d[0]), y = std::fabs(delta_d[1]), z = std::fabs(delta_d[2]);
  int moving = (x != 0.0) + (y != 0.0) + (z != 0.0);
  if (moving == 0) return 0.0;
  if (moving == 1 && root_of_square_is_exact(x + y + z)) return x + y + z;
  return std::sqrt(delta_d[0] * delta_d[0] + delta_d[1] * delta_d[1] + delta_d[2] * delta_d[2]);
}

}  // namespace

double trapezoid_seconds(double move_d, double start_v, double end_v, double cruise_v,
                         double acceleration) {
  cruise_v = std::max({cruise_v, start_v, end_v});
  // Cruising all the way through, as most moves do: the terms of speeding up
  // and slowing down below are zero, and this is what is left of them. (With
  // squares out of range they are not.)
  if (start_v == cruise_v && end_v == cruise_v && acceleration > 0.0 &&
      root_of_square_is_exact(cruise_v))
    return move_d / cruise_v;
  double rise_d = (cruise_v * cruise_v - start_v * start_v) / (2.0 * acceleration);
  double fall_d = (cruise_v * cruise_v - end_v * end_v) / (2.0 * acceleration);
  if (rise_d + fall_d <= move_d)
    return (2.0 * cruise_v - start_v - end_v) / acceleration +
           (move_d - rise_d - fall_d) / cruise_v;
  // Too short to reach the cruise speed: accelerate to a peak, then slow down.
  double peak_v = std::sqrt(acceleration * move_d + 0.5 * (start_v * start_v + end_v * end_v));
  peak_v = std::max({peak_v, start_v, end_v});
  return (2.0 * peak_v - start_v - end_v) / acceleration;
}

MotionPlanner::MotionPlanner(const MotionLimits& limits)
    : limits_(limits),
      stop_v2_(limits.stop_v * limits.stop_v),
      start_v_(limits.stop_v),
      start_v2_(stop_v2_) {}

void MotionPlanner::add_move(const Axes& delta_d, double feed_v) {
  double xyz_d = head_d(delta_d);
  // The path length is that of the head; only a move of the filament alone
  // is measured along the filament.
  double move_d = xyz_d > 0.0 ? xyz_d : std::fabs(delta_d[3]);
  if (move_d == 0.0 || !(feed_v > 0.0)) return;

  double per_mm = 1.0 / move_d;
  Axes share;
  for (std::size_t i = 0; i < 4; ++i) share[i] = std::fabs(delta_d[i]) * per_mm;
  Move move;
  move.move_d = move_d;
  move.cruise_v = limited_by_axes(feed_v, share, limits_.max_axis_v);
  move.acceleration =
      limited_by_axes(limits_.acceleration, share, limits_.max_axis_acceleration);
  move.delta_v2 = 2.0 * move.acceleration * move_d;

  // The direction includes E: turning from a head move to a filament-only
  // move is a corner like any other. When the head or the filament moves
  // alone, the full length is the path length (see head_d).
  double per_full = per_mm;
  if (xyz_d > 0.0 && delta_d[3] != 0.0)
    per_full = 1.0 / std::sqrt(xyz_d * xyz_d + delta_d[3] * delta_d[3]);
  else if (!root_of_square_is_exact(move_d))
    per_full = 1.0 / std::sqrt(move_d * move_d);
  Axes direction;
  for (std::size_t i = 0; i < 4; ++i) direction[i] = delta_d[i] * per_full;
  double cruise_v2 = move.cruise_v * move.cruise_v;
  move.max_start_v2 = stop_v2_;
  if (last_cruise_v2_ > 0.0) {
    double corner_v2 = junction_v2(last_direction_, direction, move.acceleration);
    move.max_start_v2 = std::max(std::min({corner_v2, cruise_v2, last_cruise_v2_}), stop_v2_);
  }
  last_direction_ = direction;
  last_cruise_v2_ = cruise_v2;

  at(count_) = move;
  ++count_;
  plan_backward();
  if (count_ == lookahead_moves) run_oldest();
}

// The acceleration through a corner is along the change of direction, so the
// axes' limits apply along that.
double MotionPlanner::junction_v2(const Axes& before, const Axes& after, double acceleration) {
  double cos_theta = 0.0;
  for (std::size_t i = 0; i < 4; ++i) cos_theta -= before[i] * after[i];
  if (cos_theta > straight_cosine) return stop_v2_;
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
  acceleration = limited_by_axes(acceleration, change, limits_.max_axis_acceleration);
  if (acceleration != corner_.acceleration) {
    corner_.acceleration = acceleration;
    corner_.junction_v2 = acceleration * limits_.junction_deviation_d * corner_.sin_half /
                          (1.0 - corner_.sin_half);
  }
  return corner_.junction_v2;
}

void MotionPlanner::stop() {
  while (count_ > 0) run_oldest();
  last_cruise_v2_ = 0.0;
  start_v_ = limits_.stop_v;
  start_v2_ = stop_v2_;
}

// Every move must be able to slow down to whatever the next allows, the
// newest to a stop. Entries only ever rise as moves arrive, so the pass ends
// at the first move whose entry it leaves as it was.
void MotionPlanner::plan_backward() {
  double end_v2 = stop_v2_;
  for (std::size_t i = count_; i-- > 0;) {
    Move& m = at(i);
    double start_v2 = std::min(m.max_start_v2, end_v2 + m.delta_v2);
    if (i + 1 < count_ && start_v2 == m.start_v2) break;
    m.start_v2 = start_v2;
    end_v2 = start_v2;
  }
}

// The forward pass, one move at a time as the machine takes them: the oldest
// move leaves at the next one's entry, or as fast as it can accelerate to.
void MotionPlanner::run_oldest() {
  Move& m = at(0);
  double end_v2 = std::min(count_ > 1 ? at(1).start_v2 : stop_v2_, start_v2_ + m.delta_v2);
  // Most moves leave at the speed the one before left at: no new root.
  if (end_v2 != last_root_.v2) last_root_ = {end_v2, std::sqrt(end_v2)};
  double end_v = last_root_.v;
  seconds_ += trapezoid_seconds(m.move_d, start_v_, end_v, m.cruise_v, m.acceleration);
  start_v_ = end_v;
  start_v2_ = end_v2;
  first_ = (first_ + 1) % lookahead_moves;
  --count_;
}

}  // namespace summary
