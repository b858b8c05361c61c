#pragma once

#include <array>
#include <limits>
#include <cstddef>

namespace summary {

// Names end in their unit, as in printer firmware's planners: _d a distance
// in mm, _v a speed in mm/s, _v2 a speed squared in mm²/s². Accelerations
// (mm/s²) are called acceleration.

// X, Y, Z and E, in that order.
using Axes = std::array<double, 4>;

// The machine the time is estimated for: a generic Cartesian printer with the
// defaults that common printer firmware ships.
struct MotionLimits {
  // mm/s², one value for printing, travel and extrude-only moves: the
  // firmware's default print, travel and retract acceleration.
  double acceleration = 1000.0;
  // The firmware's default junction deviation.
  double junction_deviation_d = 0.013;
  // Per axis: the firmware's default maximum feed rates and maximum
  // accelerations for a generic Cartesian machine (Z on a lead screw, a
  // direct-drive extruder).
  Axes max_axis_v = {300.0, 300.0, 5.0, 25.0};
  Axes max_axis_acceleration = {3000.0, 3000.0, 100.0, 10000.0};
  // The speed a planned stop ends at, the firmware's minimum planner speed.
  double stop_v = 0.05;
};

// Moves the firmware holds for its lookahead: the size of its default block
// buffer. The estimate keeps no more than this many moves.
constexpr std::size_t lookahead_moves = 16;

// Time of a stream of moves as firmware with trapezoidal speed profiles
// would take it: each move accelerates, cruises and decelerates at constant
// acceleration; the speed through a junction follows the junction deviation;
// the moves in the lookahead window are planned with a backward pass (every
// move can still slow down to a stop at the end of the window) and a forward
// pass (no move enters faster than the previous could accelerate to).
class MotionPlanner {
 public:
  explicit MotionPlanner(const MotionLimits& limits = {});

  // A move that goes nowhere is ignored.
  void add_move(const Axes& delta_d, double feed_v);
  // The machine comes to rest (heating, homing, end of the program): every
  // pending move is planned to stop.
  void stop();
  // Seconds of the moves planned so far; after stop(), of all moves.
  double seconds() const { return seconds_; }

 private:
  struct Move {
    double move_d;        // along the path (XYZ, or E alone)
    double acceleration;
    double cruise_v;
    double delta_v2;      // what the move can add to a squared speed: 2 a d
    double max_start_v2;  // the junction's limit
    double start_v2;      // as far as the moves after it allow
  };

  // Compares unequal to every value: nothing remembered yet.
  static constexpr double not_yet = std::numeric_limits<double>::quiet_NaN();
  // The last corner worked out.
  struct Corner {
    double cos_theta = not_yet;
    double per_change = 0.0;  // 1 / |after - before|
    double sin_half = 0.0;
    double acceleration = not_yet;
    double junction_v2 = 0.0;  // for that angle and acceleration
  };
  // The last square root taken.
  struct Root {
    double v2 = not_yet;
    double v = 0.0;
  };

  double junction_v2(const Axes& before, const Axes& after, double acceleration);
  Move& at(std::size_t i) { return window_[(first_ + i) % lookahead_moves]; }
  void plan_backward();
  void run_oldest();

  MotionLimits limits_;
  double stop_v2_;
  std::array<Move, lookahead_moves> window_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  // The speed the oldest pending move starts at: the previous move's exit.
  double start_v_;
  double start_v2_;
  Axes last_direction_{};
  double last_cruise_v2_ = 0.0;  // 0 when the machine is at rest
  double seconds_ = 0.0;
  Corner corner_;
  Root last_root_;
};

// Seconds to cover |move_d| starting at |start_v| and ending at |end_v|,
// cruising at no more than |cruise_v| with |acceleration|.
double trapezoid_seconds(double move_d, double start_v, double end_v, double cruise_v,
                         double acceleration);

}  // namespace summary
