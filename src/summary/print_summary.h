#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "summary/gcode_words.h"
#include "summary/motion_planner.h"

namespace summary {

// The filament the figures are given for: 1.75 mm PLA, whose density is
// 1.24 g/cm³ as its makers state it.
constexpr const char filament_name[] = "PLA";
constexpr double filament_diameter_mm = 1.75;
constexpr double filament_density_g_per_cm3 = 1.24;

// X, Y and Z.
using Point = std::array<double, 3>;

struct PrintFigures {
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
  // Moves only: heating and homing are not counted.
  double seconds = 0.0;
  double filament_mm = 0.0;
  double filament_mm3 = 0.0;
  double filament_g = 0.0;
  // The box around every move that lays material; all zero when none does.
  bool extrudes = false;
  Point box_min{};
  Point box_max{};
  // The highest Z where material is laid, and how many levels it is laid at.
  double top_z = 0.0;
  std::uint64_t layers = 0;
  // The Z of the first move, the travel to where printing starts: the bed's
  // calibration sets it, so the object's own height is measured from it.
  double start_z = 0.0;
  double object_height = 0.0;
};

// Reads a G-code stream one line at a time, as it goes by, and keeps only
// what the figures need: constant memory whatever the length. It reads the
// forms this program writes: absolute positions (G90), G0/G1 moves with F in
// mm/min, G92, and M109 (heating) and G28 (homing), at which the machine
// stops. Other lines count as lines and bytes only.
class PrintSummary {
 public:
  explicit PrintSummary(const MotionLimits& limits = {});

  // One line, with or without its line feed.
  void add_line(const char* text, std::size_t length);
  // The figures of every line so far; the planner stops the machine first,
  // so this is meant for the end of the stream.
  PrintFigures finish();
  // While the stream goes by: the seconds of the moves planned so far (the
  // lookahead's last few moves not yet), and the levels reached.
  double planned_seconds() const { return planner_.seconds(); }
  std::uint64_t layers_so_far() const { return figures_.layers; }
  // Times the machine came to rest (heating, homing): every move before
  // is then in planned_seconds().
  std::uint64_t stops_so_far() const { return stops_; }
  // The Z of the last level reached.
  double level_z_so_far() const { return top_level_; }

 private:
  void move(const MoveWords& words);
  void set_position(const char* p, const char* end);
  void home(const char* p, const char* end);

  MotionPlanner planner_;
  PrintFigures figures_;
  Axes position_{};
  double feed_v_ = 0.0;
  // The filament pushed before the last G92 that set E, so that the total
  // keeps counting across resets.
  double e_offset_ = 0.0;
  double top_level_ = 0.0;
  bool moved_ = false;
  std::uint64_t stops_ = 0;
};

}  // namespace summary
