#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "summary/print_summary.h"

namespace front {

// Where the layers of a file start and how much of the estimated time comes
// before each, from the summary's planner: one mark a layer, never one a
// line, so that memory stays flat however long the file.
class PrintPlan {
 public:
  void add_line(std::uint64_t file_line, std::string_view text);
  void finish();

  std::uint64_t layers() const { return marks_.size(); }
  // 1 for the first layer's lines; 0 before it.
  std::uint64_t layer_at(std::uint64_t file_line) const;
  // The Z of |layer| (1 for the first), 0 before the first.
  double layer_z_mm(std::uint64_t layer) const;
  // Estimated seconds of the moves before |file_line|, within a layer in
  // proportion to its lines.
  double seconds_before(std::uint64_t file_line) const;
  double total_seconds() const { return total_seconds_; }

 private:
  struct Mark {
    std::uint64_t first_line;
    double seconds_before;
    double z_mm;
  };
  summary::PrintSummary summary_;
  std::vector<Mark> marks_;
  std::uint64_t last_line_ = 0;
  double total_seconds_ = 0;
};

// Time left: the estimate of what remains, scaled by how the print has gone
// against the estimate so far (heating waits are not in the estimate, so
// the pace is measured from the end of the last one).
class TimeLeft {
 public:
  using Clock = std::chrono::steady_clock;
  void update(Clock::time_point now, double estimated_done_seconds, bool heating);
  // Seconds, or a negative value when nothing is known yet.
  double seconds_left(double estimated_total_seconds) const;

 private:
  bool anchored_ = false;
  Clock::time_point anchor_time_{};
  double anchor_estimate_ = 0;
  double done_ = 0;
  double pace_ = 1.0;  // real seconds per estimated second
};

// "11 h 42 min", "3 min", "moins d'une minute".
std::string duration_text(double seconds);
// "fin vers 09:37" or "fin demain vers 09:37", from the local clock now and
// |seconds| from now.
std::string end_time_text(double seconds_from_now);

}  // namespace front
