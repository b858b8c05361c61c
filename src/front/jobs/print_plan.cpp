#include "front/jobs/print_plan.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "text/latin1_literal.h"

namespace front {

void PrintPlan::add_line(std::uint64_t file_line, std::string_view text) {
  std::uint64_t before = summary_.layers_so_far();
  summary_.add_line(text.data(), text.size());
  if (summary_.layers_so_far() != before)
    marks_.push_back({file_line, summary_.planned_seconds(), summary_.level_z_so_far()});
  last_line_ = file_line;
}

void PrintPlan::finish() {
  total_seconds_ = summary_.finish().seconds;
  for (Mark& mark : marks_) mark.seconds_before = std::min(mark.seconds_before, total_seconds_);
}

std::uint64_t PrintPlan::layer_at(std::uint64_t file_line) const {
  auto after = std::upper_bound(marks_.begin(), marks_.end(), file_line,
                                [](std::uint64_t line, const Mark& m) { return line < m.first_line; });
  return static_cast<std::uint64_t>(after - marks_.begin());
}

double PrintPlan::layer_z_mm(std::uint64_t layer) const {
  if (layer == 0 || layer > marks_.size()) return 0;
  return marks_[layer - 1].z_mm;
}

double PrintPlan::seconds_before(std::uint64_t file_line) const {
  std::uint64_t layer = layer_at(file_line);
  if (layer == 0) return 0;
  const Mark& start = marks_[layer - 1];
  std::uint64_t end_line = layer < marks_.size() ? marks_[layer].first_line : last_line_ + 1;
  double end_seconds = layer < marks_.size() ? marks_[layer].seconds_before : total_seconds_;
  double share = end_line > start.first_line
                     ? static_cast<double>(file_line - start.first_line) /
                           static_cast<double>(end_line - start.first_line)
                     : 0.0;
  return start.seconds_before + share * (end_seconds - start.seconds_before);
}

void TimeLeft::update(Clock::time_point now, double estimated_done_seconds, bool heating) {
  done_ = estimated_done_seconds;
  if (heating || !anchored_) {
    anchored_ = true;
    anchor_time_ = now;
    anchor_estimate_ = estimated_done_seconds;
    return;
  }
  // Too little of the estimate gone by to tell a pace from noise.
  constexpr double least_estimate_seconds = 30.0;
  double estimated = estimated_done_seconds - anchor_estimate_;
  if (estimated >= least_estimate_seconds)
    pace_ = std::chrono::duration<double>(now - anchor_time_).count() / estimated;
}

double TimeLeft::seconds_left(double estimated_total_seconds) const {
  if (!anchored_) return -1;
  return std::max(0.0, estimated_total_seconds - done_) * pace_;
}

std::string duration_text(double seconds) {
  auto minutes = static_cast<long long>(std::lround(seconds / 60.0));
  if (minutes < 1) return "moins d'une minute"_latin1;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + (minutes % 60 < 10 ? "0" : "") +
         std::to_string(minutes % 60) + " min";
}

std::string end_time_text(double seconds_from_now) {
  std::time_t now = std::time(nullptr);
  std::time_t end = now + static_cast<std::time_t>(std::lround(seconds_from_now));
  std::tm today = *std::localtime(&now);
  std::tm then = *std::localtime(&end);
  char clock[8];
  std::strftime(clock, sizeof clock, "%H:%M", &then);
  std::tm tomorrow = today;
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
