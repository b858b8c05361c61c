#pragma once

#include <chrono>
#include <cstdint>

#include "front/jobs/print_plan.h"

namespace front {

// Time left of a print: the plan's time of what remains, scaled by how the
// print has gone against the plan so far, measured over the stretches that
// printed: heating waits (not in the plan), pauses and what comes before
// the first move are left out, and planned time counts at the speed factor
// it ran at. Measured by the plan's pace classes, the pace tells two costs
// apart: the link's, its round trip for every line (short moves wait on it
// with one line in flight), and the printer's own, real over planned time
// where lines cost clearly more than that. What remains costs the greater
// of the two, class by class.
class TimeLeft {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit TimeLeft(const PrintPlan& plan) : plan_(plan) {}

  // At each progress report: the first file line not yet acknowledged, and
  // the print's state.
  void update(TimePoint now, std::uint64_t next_file_line, bool heating_wait, bool paused,
              int speed_percent);
  // The time from a line sent to its acknowledgement, each time one is
  // seen with no other line in flight: the least is the link's round trip.
  void note_round_trip(double seconds);
  // Seconds, or a negative value before the first report.
  double seconds_left() const;

  // The least planned time measured before a pace is trusted: a share of
  // the print, and no more than this.
  static constexpr double least_measured_share = 0.01;
  static constexpr double least_measured_seconds = 30.0;

 private:
  const PrintPlan& plan_;
  bool reported_ = false;
  TimePoint last_time_{};
  std::uint64_t last_line_ = 0;
  bool last_counts_ = false;
  double factor_ = 1.0;
  PrintPlan::Stretch done_;
  // Over the stretches measured, by class: real seconds, planned seconds
  // (each stretch's at its speed factor), lines.
  PrintPlan::ByClass real_{};
  PrintPlan::ByClass planned_{};
  PrintPlan::ByClass lines_{};
  double round_trip_seconds_ = 0;  // 0: none seen
  std::uint64_t settling_lines_ = 0;
};

}  // namespace front
