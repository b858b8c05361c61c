#include "front/jobs/time_left.h"

#include <algorithm>
#include <numeric>

namespace front {

namespace {

double sum(const PrintPlan::ByClass& values) {
  return std::accumulate(values.begin(), values.end(), 0.0);
}

// Lines that cost no more than this times the round trip wait on the link.
constexpr double same_cost = 1.1;

// What the firmware's planner and command buffer hold, by default.
constexpr std::uint64_t queued_lines = 16 + 4;

}  // namespace

void TimeLeft::update(TimePoint now, std::uint64_t next_file_line, bool heating_wait, bool paused,
                      int speed_percent) {
  PrintPlan::Stretch stretch;
  plan_.add_between(last_line_, next_file_line, stretch);
  // A stretch counts when it prints at both ends, once the moves have
  // begun and the printer's queue has filled since the start, a heating
  // wait or a pause: until then, lines are taken faster than they run, or
  // wait on moves taken before. Lines asked for again take back what they
  // had added.
  const bool counts = !heating_wait && !paused;
  if (!counts || !reported_) settling_lines_ = queued_lines;
  // The factor a line was acknowledged at is the one it ran at.
  factor_ = speed_percent > 0 ? speed_percent / 100.0 : 1.0;
  const bool settled = settling_lines_ == 0;
  if (counts && next_file_line > last_line_)
    settling_lines_ -= std::min(settling_lines_, next_file_line - last_line_);
  if (reported_ && last_counts_ && counts && settled && sum(done_.seconds) > 0 &&
      next_file_line >= last_line_) {
    const double real = std::chrono::duration<double>(now - last_time_).count();
    const double planned = sum(stretch.seconds);
    for (std::size_t c = 0; c < PrintPlan::pace_classes; ++c) {
      if (planned > 0) real_[c] += real * stretch.seconds[c] / planned;
      planned_[c] += stretch.seconds[c] / factor_;
      lines_[c] += stretch.lines[c];
    }
    if (planned <= 0) real_[plan_.pace_class_at(next_file_line)] += real;
  }
  for (std::size_t c = 0; c < PrintPlan::pace_classes; ++c) {
    done_.seconds[c] += stretch.seconds[c];
    done_.lines[c] += stretch.lines[c];
  }
  reported_ = true;
  last_time_ = now;
  last_line_ = next_file_line;
  last_counts_ = counts;
}

void TimeLeft::note_round_trip(double seconds) {
  if (seconds > 0 && (round_trip_seconds_ <= 0 || seconds < round_trip_seconds_))
    round_trip_seconds_ = seconds;
}

double TimeLeft::seconds_left() const {
  if (!reported_) return -1;
  const double least =
      std::min(least_measured_seconds, least_measured_share * plan_.total_seconds());
  // A line costs at least the link's round trip; the classes whose lines
  // cost clearly more are held back by the printer alone, and give its
  // pace.
  const double line_seconds = std::max(0.0, round_trip_seconds_);
  double printer_real = 0, printer_planned = 0, least_pace = -1;
  for (std::size_t c = 0; c < PrintPlan::pace_classes; ++c) {
    if (planned_[c] < least) continue;
    const double pace = real_[c] / planned_[c];
    if (least_pace < 0 || pace < least_pace) least_pace = pace;
    if (real_[c] > same_cost * line_seconds * lines_[c]) {
      printer_real += real_[c];
      printer_planned += planned_[c];
    }
  }
  double printer_pace = 1.0;
  if (printer_planned > 0) {
    printer_pace = printer_real / printer_planned;
  } else if (least_pace >= 0) {
    // Every line measured waited on the link: the printer's own pace is
    // hidden, no slower than that; the plan's until the print shows more.
    printer_pace = std::min(least_pace, 1.0);
  } else if (sum(planned_) >= least && sum(planned_) > 0) {
    printer_pace = sum(real_) / sum(planned_);
  }
  double left = 0;
  for (std::size_t c = 0; c < PrintPlan::pace_classes; ++c) {
    const double seconds = std::max(0.0, plan_.whole().seconds[c] - done_.seconds[c]) / factor_;
    const double lines = std::max(0.0, plan_.whole().lines[c] - done_.lines[c]);
    left += std::max(printer_pace * seconds, line_seconds * lines);
  }
  return left;
}

}  // namespace front
