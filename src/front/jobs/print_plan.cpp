/*
 * Turns a file's lines, fed in order, into tables telling which layer a line is in and how much
 * planned time comes before it. add_line() fills them from the summary's running totals, and
 * finish() settles the total; the time queries hold only after that. The pace classes and their
 * sums are derived from seconds_before(), which interpolates between marks.
 */
#include "front/jobs/print_plan.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <ctime>

#include "text/latin1_literal.h"

namespace front {

void PrintPlan::add_line(std::uint64_t file_line, std::string_view text) {
  // Marks for the lines up to this one; lines the file skips share one.
  while (static_cast<std::uint64_t>(seconds_marks_.size()) * lines_per_mark <= file_line)
    seconds_marks_.push_back(static_cast<float>(summary_.planned_seconds()));
  const std::uint64_t layers = summary_.layers_so_far();
  const std::uint64_t stops = summary_.stops_so_far();
  summary_.add_line(text.data(), text.size());
  if (summary_.layers_so_far() != layers) {
    layer_starts_.push_back(file_line);
    layer_z_mm_.push_back(summary_.level_z_so_far());
  }
  if (summary_.stops_so_far() != stops)
    stop_marks_.push_back({file_line + 1, summary_.planned_seconds()});
  last_line_ = file_line;
}

void PrintPlan::finish() {
  total_seconds_ = summary_.finish().seconds;
  // The marks come from a running estimate and may pass the final total; what float rounding still
  // leaves above it is cut in seconds_before().
  for (float& mark : seconds_marks_) mark = std::min(mark, static_cast<float>(total_seconds_));
  whole_ = {};
  // Needs the total and the capped marks, and a cleared whole_, because add_between() adds to what
  // is there.
  add_between(0, last_line_ + 1, whole_);
}

// At 0.6 ms a line, the bounds 0.25, 0.354 and 0.5 are passed and 0.707 is not: class 3. The last
// class has no upper bound, and a line past the end gets class 0.
std::size_t PrintPlan::pace_class_at(std::uint64_t file_line) const {
  const std::uint64_t start = file_line / lines_per_mark * lines_per_mark;
  const std::uint64_t end = std::min(start + lines_per_mark, last_line_ + 1);
  if (end <= start) return 0;
  const double ms_per_line =
      (seconds_before(end) - seconds_before(start)) * 1000.0 / static_cast<double>(end - start);
  std::size_t pace_class = 0;
  for (double bound = 0.25; pace_class + 1 < pace_classes && ms_per_line >= bound;
       bound *= std::numbers::sqrt2)
    ++pace_class;
  return pace_class;
}

// Cuts the range at the marks, so that each slice has a single class: 40 to 100 becomes 40-64,
// 64-96 and 96-100. Going forward and then back over the same lines cancels out, but for rounding.
void PrintPlan::add_between(std::uint64_t from_line, std::uint64_t to_line,
                            Stretch& into) const {
  const double sign = to_line >= from_line ? 1.0 : -1.0;
  std::uint64_t line = std::min(from_line, to_line);
  const std::uint64_t end = std::min(std::max(from_line, to_line), last_line_ + 1);
  while (line < end) {
    const std::uint64_t next = std::min(end, (line / lines_per_mark + 1) * lines_per_mark);
    const std::size_t pace_class = pace_class_at(line);
    into.seconds[pace_class] += sign * (seconds_before(next) - seconds_before(line));
    into.lines[pace_class] += sign * static_cast<double>(next - line);
    line = next;
  }
}

std::uint64_t PrintPlan::layer_at(std::uint64_t file_line) const {
  auto after = std::upper_bound(layer_starts_.begin(), layer_starts_.end(), file_line);
  return static_cast<std::uint64_t>(after - layer_starts_.begin());
}

double PrintPlan::layer_z_mm(std::uint64_t layer) const {
  if (layer == 0 || layer > layer_z_mm_.size()) return 0;
  return layer_z_mm_[layer - 1];
}

double PrintPlan::seconds_before(std::uint64_t file_line) const {
  if (file_line > last_line_) return total_seconds_;
  // The marks on either side, of every kind.
  const std::uint64_t mark = file_line / lines_per_mark;
  if (mark >= seconds_marks_.size()) return total_seconds_;
  std::uint64_t start_line = mark * lines_per_mark;
  double start_seconds = seconds_marks_[mark];
  const bool last = mark + 1 >= seconds_marks_.size();
  std::uint64_t end_line = last ? last_line_ + 1 : start_line + lines_per_mark;
  double end_seconds = last ? total_seconds_ : seconds_marks_[mark + 1];
  auto after =
      std::upper_bound(stop_marks_.begin(), stop_marks_.end(), file_line,
                       [](std::uint64_t line, const StopMark& m) { return line < m.line; });
  if (after != stop_marks_.begin() && std::prev(after)->line >= start_line) {
    start_line = std::prev(after)->line;
    start_seconds = std::prev(after)->seconds_before;
  }
  if (after != stop_marks_.end() && after->line < end_line) {
    end_line = after->line;
    end_seconds = after->seconds_before;
  }
  const double share = end_line > start_line
                           ? static_cast<double>(file_line - start_line) /
                                 static_cast<double>(end_line - start_line)
                           : 0.0;
  return std::min(total_seconds_, start_seconds + share * (end_seconds - start_seconds));
}

std::string duration_text(double seconds) {
  // Rounded before the cases are chosen: 30 s gives "1 min", and 3599 s gives "1 h 00 min", not 60
  // min.
  auto minutes = static_cast<long long>(std::lround(seconds / 60.0));
  if (minutes < 1) return "moins d'une minute"_latin1;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + (minutes % 60 < 10 ? "0" : "") +
         std::to_string(minutes % 60) + " min";
}

std::string end_time_text(double seconds_from_now) {
  std::time_t now = std::time(nullptr);
  std::time_t end = now + static_cast<std::time_t>(std::lround(seconds_from_now));
  // Copied at once, because localtime may reuse its buffer on the next call.
  std::tm today = *std::localtime(&now);
  std::tm then = *std::localtime(&end);
  char clock[8];
  std::strftime(clock, sizeof clock, "%H:%M", &then);
  std::tm tomorrow = today;
  // mktime turns a 32nd into the next month's first day and refills tm_yday; noon keeps a daylight
  // saving change from shifting the date.
  tomorrow.tm_mday += 1;
  tomorrow.tm_hour = 12;
  std::mktime(&tomorrow);
  if (then.tm_yday == today.tm_yday && then.tm_year == today.tm_year)
    return std::string("fin vers ") + clock;
  if (then.tm_yday == tomorrow.tm_yday && then.tm_year == tomorrow.tm_year)
    return std::string("fin demain vers ") + clock;
  char day[16];
  std::strftime(day, sizeof day, "%d/%m", &then);
  return std::string("fin le ") + day + " vers " + clock;
}

}  // namespace front
