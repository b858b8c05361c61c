#include "front/jobs/print_tracker.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printer/file_lines.h"
#include "printer/print_session.h"
#include "simulated_printer.h"
#include "test_support.h"
#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace front {
namespace {

// The heating and the first layers of the program's own file at 600 mm/min,
// whose moves are mostly 4 ms long.
std::string program_start(std::size_t count) {
  std::string text;
  std::size_t lines = 0;
  toolpath::EnteredValues values;
  toolpath::set_field_text(values.calibration, "0");
  toolpath::set_field_text(values.temperature, "200");
  toolpath::set_field_text(values.speed, "600");
  auto keep = [&](const char* line, std::size_t length) {
    if (lines++ == count) return -1;
    text.append(line, length);
    return 1;
  };
  toolpath::CallSink<decltype(keep)> sink(keep);
  toolpath::generate_program(values, sink);
  return text;
}

class NoRequests final : public printer::PrintControl {
 public:
  printer::PrintRequest take_request() override { return printer::PrintRequest::none; }
};

// What a screen shows of the time left, with the link's time of each report.
class TimeLeftWatch final : public printer::PrintObserver {
 public:
  TimeLeftWatch(const PrintPlan& plan, const test_support::SimulatedPrinterLink& link)
      : tracker_(plan), link_(link) {}
  void progress(const printer::PrintProgress& now) override {
    tracker_.update(now, link_.now());
    if (now.heating_wait) return;
    shown.push_back({link_.now_ms(), now.acknowledged_lines, tracker_.status().seconds_left});
  }
  void exchanged(printer::Direction direction, std::string_view line) override {
    tracker_.exchanged(direction, line, link_.now());
  }
  void message(std::string_view) override {}

  struct Shown {
    std::uint64_t at_ms;
    std::uint64_t acknowledged;
    double seconds_left;
  };
  std::vector<Shown> shown;

 private:
  PrintTracker tracker_;
  const test_support::SimulatedPrinterLink& link_;
};

// The printer runs each move for its distance over its feed, 16 moves
// ahead, behind a link that takes as long each way, one line in flight.
class TimeLeftThroughTheSession : public testing::TestWithParam<std::uint64_t> {};

TEST_P(TimeLeftThroughTheSession, StaysWithinATenthOfTheRealTimeFromTwoPercentOn) {
  constexpr std::size_t line_count = 20000;
  test_support::TempDir dir;
  test_support::write_file(dir.file("start.g"), program_start(line_count));
  std::string error;
  printer::FileLines source;
  ASSERT_TRUE(source.open(dir.file("start.g"), printer::LineRules::verbatim, error)) << error;
  PrintPlan plan;
  {
    printer::FileLines lines;
    ASSERT_TRUE(lines.open(dir.file("start.g"), printer::LineRules::verbatim, error)) << error;
    std::string_view text;
    std::uint64_t file_line = 0;
    while (lines.next(text, file_line) == printer::LineRead::line) plan.add_line(file_line, text);
    plan.finish();
  }
  test_support::SimulatorSettings settings;
  settings.reset_ms = 500;
  // Longer than the travel to the start (10 s) that runs meanwhile, as
  // heating from cold is.
  settings.heating_ms = 30000;
  settings.planner_moves = 16;
  test_support::PrinterSimulator simulator(settings);
  test_support::SimulatedPrinterLink link(simulator, 0, GetParam());
  TimeLeftWatch watch(plan, link);
  NoRequests control;
  const printer::PrintOutcome outcome = printer::run_print(
      link, source, control, watch, printer::PrintTimings{}, link, {"COM3", 115200});
  ASSERT_EQ(outcome.result, printer::PrintResult::printed) << outcome.message;
  const double end_ms =
      std::max(static_cast<double>(link.now_ms()), simulator.motion().last_end_us / 1000.0);

  double worst = 0;
  TimeLeftWatch::Shown worst_at{};
  for (const TimeLeftWatch::Shown& shown : watch.shown) {
    if (shown.acknowledged < line_count / 50) continue;
    const double real = (end_ms - static_cast<double>(shown.at_ms)) / 1000.0;
    // The last seconds of a short print are within a second.
    const double error = std::fabs(shown.seconds_left - real) / std::max(real, 10.0);
    if (error > worst) {
      worst = error;
      worst_at = shown;
    }
  }
  EXPECT_LE(worst, 0.10) << "after " << worst_at.acknowledged << " lines, at " << worst_at.at_ms
                         << " ms: " << worst_at.seconds_left << " s left shown, "
                         << (end_ms - static_cast<double>(worst_at.at_ms)) / 1000.0 << " s real";
}

// One way: the link holds the printer back at 4 ms, not at 1 ms.
INSTANTIATE_TEST_SUITE_P(OneWayMs, TimeLeftThroughTheSession, testing::Values(1u, 4u));

}  // namespace
}  // namespace front
