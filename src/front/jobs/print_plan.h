#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "summary/print_summary.h"

namespace front {

// Where the layers of a file start, and how much of the estimated time
// comes before its lines, from the summary's planner: one mark a layer, one
// every few lines and one after each stop of the machine (where the
// planner's lookahead is emptied at once), kept compactly (half a megabyte
// for the program's own file), so that the time of what remains follows
// the moves closely and memory stays flat however long the file.
class PrintPlan {
 public:
  void add_line(std::uint64_t file_line, std::string_view text);
  void finish();

  std::uint64_t layers() const { return layer_starts_.size(); }
  // 1 for the first layer's lines; 0 before it.
  std::uint64_t layer_at(std::uint64_t file_line) const;
  // The Z of |layer| (1 for the first), 0 before the first.
  double layer_z_mm(std::uint64_t layer) const;
  // Estimated seconds of the moves before |file_line|, within a few lines
  // in proportion to them.
  double seconds_before(std::uint64_t file_line) const;
  double total_seconds() const { return total_seconds_; }

  // File lines between two time marks.
  static constexpr std::uint64_t lines_per_mark = 32;

  // The stretches between two marks are told apart by their planned
  // seconds a line, in classes a factor of the square root of 2 apart
  // from a quarter of a millisecond: a link that answers every line in the
  // same time slows short moves more than long ones, so a print's pace is
  // measured for each class apart.
  static constexpr std::size_t pace_classes = 24;
  using ByClass = std::array<double, pace_classes>;
  struct Stretch {
    ByClass seconds{};
    ByClass lines{};
  };
  std::size_t pace_class_at(std::uint64_t file_line) const;
  // Adds to |into| the planned seconds and the lines from |from_line| to
  // before |to_line|, by class; subtracts them when |to_line| comes first.
  void add_between(std::uint64_t from_line, std::uint64_t to_line, Stretch& into) const;
  const Stretch& whole() const { return whole_; }

 private:
  summary::PrintSummary summary_;
  std::vector<std::uint64_t> layer_starts_;
  std::vector<double> layer_z_mm_;  // each layer's Z, beside its start
  // Seconds before file line i * lines_per_mark; single precision keeps a
  // few milliseconds over twelve hours.
  std::vector<float> seconds_marks_;
  struct StopMark {
    std::uint64_t line;  // the line after the stop
    double seconds_before;
    double z_mm;
  };
  std::vector<StopMark> stop_marks_;
  std::uint64_t last_line_ = 0;
  double total_seconds_ = 0;
  Stretch whole_;
};

// "11 h 42 min", "3 min", "moins d'une minute".
std::string duration_text(double seconds);
// "fin vers 09:37" or "fin demain vers 09:37", from the local clock now and
// |seconds| from now.
std::string end_time_text(double seconds_from_now);

}  // namespace front
