#include "front/jobs/time_left.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front/jobs/print_plan.h"
#include "front/jobs/print_tracker.h"
#include "summary/print_summary.h"
#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace front {
namespace {

using std::chrono::seconds;
using TimePoint = TimeLeft::TimePoint;

TimePoint at(double s) {
  return TimePoint{} + std::chrono::duration_cast<TimePoint::duration>(
                           std::chrono::duration<double>(s));
}

// Lines of 1 mm along X at 10 mm/s: about 0.1 s each.
const PrintPlan& straight_plan() {
  static const PrintPlan plan = [] {
    PrintPlan built;
    for (int i = 1; i <= 1000; ++i)
      built.add_line(static_cast<std::uint64_t>(i), "G1 X" + std::to_string(i) + " F600");
    built.finish();
    return built;
  }();
  return plan;
}

// Reports the lines from |first| to before |end| acknowledged, each taking
// |pace| times its planned time (at |speed_percent|); returns the time.
double print_lines(TimeLeft& left, double now, std::uint64_t first, std::uint64_t end, double pace,
                   int speed_percent = 100) {
  const PrintPlan& plan = straight_plan();
  for (std::uint64_t line = first; line < end; ++line) {
    now += pace * (plan.seconds_before(line + 1) - plan.seconds_before(line)) /
           (speed_percent / 100.0);
    left.update(at(now), line + 1, false, false, speed_percent);
  }
  return now;
}

TEST(TimeLeft, ScalesWhatRemainsByThePaceOfWhatPrinted) {
  const PrintPlan& plan = straight_plan();
  TimeLeft left(plan);
  EXPECT_LT(left.seconds_left(), 0);
  // Heating, then the first line: nothing measured yet, the plan as it is.
  left.update(at(0), 1, true, false, 100);
  left.update(at(300), 1, true, false, 100);
  left.update(at(301), 2, false, false, 100);
  EXPECT_DOUBLE_EQ(left.seconds_left(), plan.total_seconds() - plan.seconds_before(2));
  // Twice as slow as planned.
  double now = print_lines(left, 301, 2, 500, 2.0);
  EXPECT_NEAR(left.seconds_left(), 2 * (plan.total_seconds() - plan.seconds_before(500)), 1e-6);
  // A pause of ten minutes, and the lines in flight acknowledged in it,
  // count for nothing.
  left.update(at(now), 500, false, true, 100);
  left.update(at(now + 1), 503, false, true, 100);
  left.update(at(now + 600), 503, false, false, 100);
  now = print_lines(left, now + 600, 503, 800, 2.0);
  EXPECT_NEAR(left.seconds_left(), 2 * (plan.total_seconds() - plan.seconds_before(800)), 1e-6);
  // A heating wait in the middle neither.
  left.update(at(now), 800, true, false, 100);
  left.update(at(now + 300), 801, false, false, 100);
  EXPECT_NEAR(left.seconds_left(), 2 * (plan.total_seconds() - plan.seconds_before(801)), 1e-6);
  // Lines asked for again are owed again.
  left.update(at(now + 301), 790, false, false, 100);
  EXPECT_NEAR(left.seconds_left(), 2 * (plan.total_seconds() - plan.seconds_before(790)), 1e-6);
}

TEST(TimeLeft, CountsThePlanAtTheSpeedFactor) {
  const PrintPlan& plan = straight_plan();
  TimeLeft left(plan);
  double now = print_lines(left, 0, 1, 300, 1.5);
  // Twice the speed, at the same pace: half the plan's time, and half again.
  print_lines(left, now, 300, 600, 1.5, 200);
  EXPECT_NEAR(left.seconds_left(), 1.5 * (plan.total_seconds() - plan.seconds_before(600)) / 2,
              1e-6);
}

// The heating and the first layers of the program's own file, at a speed.
std::vector<std::string> program_prefix(const char* speed, std::size_t count) {
  std::vector<std::string> out;
  toolpath::EnteredValues values;
  toolpath::set_field_text(values.calibration, "0");
  toolpath::set_field_text(values.temperature, "200");
  toolpath::set_field_text(values.speed, speed);
  auto keep = [&](const char* text, std::size_t length) {
    if (out.size() == count) return -1;
    out.emplace_back(text, length && text[length - 1] == '\n' ? length - 1 : length);
    return 1;
  };
  toolpath::CallSink<decltype(keep)> sink(keep);
  toolpath::generate_program(values, sink);
  return out;
}

struct Report {
  double at_seconds;
  std::uint64_t file_line;  // the last acknowledged
  bool heating_wait = false;
  bool paused = false;
  double sent_at_seconds = -1;  // of the line acknowledged (negative: not a line's ok)
};

struct PaceCase {
  const char* name;
  const char* speed;
  double printer_scale;   // the printer's moves take this times the plan's
  double round_trip_ms;   // of the link, fixed
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

// A printer that takes every move in the planner's time, scaled, behind a
// link of fixed latency, one line in flight: the host sends a line when the
// previous one's ok arrives; a move enters the printer's planner (and is
// acknowledged) once one of its 16 blocks is free, and runs after the one
// before it. The heating takes two minutes, with a report a second; the
// user pauses for ten minutes at 30 %.
class PaceModel {
 public:
  static constexpr std::size_t planner_blocks = 16;
  static constexpr double heating_seconds = 120;
  static constexpr double pause_seconds = 600;

  std::vector<Report> reports;
  double end_seconds = 0;
  double pause_start_seconds = 0;

  // From |now| to the end, less the pause still to come, which no estimate
  // can know of.
  double real_left(double now) const {
    return end_seconds - now - (now <= pause_start_seconds ? pause_seconds : 0.0);
  }

  PaceModel(const std::vector<std::string>& lines, const std::vector<double>& move_seconds,
            const PaceCase& c) {
    const double latency = c.round_trip_ms / 2000.0;
    const std::uint64_t pause_after = lines.size() * 3 / 10;
    std::array<double, planner_blocks> block_free{};
    std::size_t moves = 0;
    double send = 0, last_move_end = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const double arrives = send + latency;
      double taken = arrives;
      if (lines[i].rfind("M109", 0) == 0) {
        for (double s = 1; s < heating_seconds; ++s) reports.push_back({arrives + s, i, true});
        taken = arrives + heating_seconds;
      } else if (move_seconds[i] > 0) {
        double& block = block_free[moves++ % planner_blocks];
        taken = std::max(arrives, block);
        last_move_end = std::max(taken, last_move_end) + c.printer_scale * move_seconds[i];
        block = last_move_end;
      }
      const double ok = taken + latency;
      reports.push_back({ok, i + 1, false, false, send});
      send = ok;
      if (i + 1 == pause_after) {
        reports.push_back({ok, i + 1, false, true});
        pause_start_seconds = ok;
        send = ok + pause_seconds;
        reports.push_back({send, i + 1});
      }
    }
    end_seconds = std::max(last_move_end, send);
  }
};

class TimeLeftAgainstAPrinter : public testing::TestWithParam<PaceCase> {};

TEST_P(TimeLeftAgainstAPrinter, StaysWithinATenthOfTheRealTimeFromTwoPercentOn) {
  const PaceCase& c = GetParam();
  const std::vector<std::string> lines = program_prefix(c.speed, 200000);
  ASSERT_EQ(lines.size(), 200000u);
  PrintPlan plan;
  summary::PrintSummary planner;
  std::vector<double> move_seconds(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    plan.add_line(i + 1, lines[i]);
    const double before = planner.planned_seconds();
    planner.add_line(lines[i].data(), lines[i].size());
    move_seconds[i] = planner.planned_seconds() - before;
  }
  plan.finish();
  move_seconds.back() += planner.finish().seconds - planner.planned_seconds();
  PaceModel printer(lines, move_seconds, c);

  // Through what both screens use, as the session reports to them.
  PrintTracker tracker(plan);
  double worst = 0;
  Report worst_at{};
  double worst_estimate = 0;
  for (const Report& report : printer.reports) {
    if (report.sent_at_seconds >= 0) {
      tracker.exchanged(printer::Direction::sent, "N5 G1 X1*99", at(report.sent_at_seconds));
      tracker.exchanged(printer::Direction::received, "ok", at(report.at_seconds));
    }
    printer::PrintProgress progress;
    progress.file_line = report.file_line;
    progress.heating_wait = report.heating_wait;
    progress.paused = report.paused;
    tracker.update(progress, at(report.at_seconds));
    if (report.heating_wait || report.paused || report.file_line < lines.size() / 50) continue;
    const double real = printer.real_left(report.at_seconds);
    const double estimate = tracker.status().seconds_left;
    // Minutes are what is shown: the last few are within half a minute.
    const double error = std::fabs(estimate - real) / std::max(real, 300.0);
    if (error > worst) {
      worst = error;
      worst_at = report;
      worst_estimate = estimate;
    }
  }
  EXPECT_LE(worst, 0.10) << "at line " << worst_at.file_line << " after " << worst_at.at_seconds
                         << " s: " << worst_estimate << " s left estimated, "
                         << printer.real_left(worst_at.at_seconds) << " s real";
}

const PaceCase pace_cases[] = {
    {"printer_bound_slower_than_planned", "230", 1.3, 8},
    {"link_bound_at_8_ms", "600", 1.0, 8},
    {"link_bound_at_16_ms_faster_printer", "600", 0.8, 16},
    {"printer_bound_faster_than_planned", "230", 0.85, 2},
    {"printer_bound_behind_a_quick_link", "600", 1.2, 2},
    {"link_bound_at_230_behind_16_ms", "230", 1.0, 16},
};

INSTANTIATE_TEST_SUITE_P(Paces, TimeLeftAgainstAPrinter, testing::ValuesIn(pace_cases),
                         [](const testing::TestParamInfo<PaceCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace front
