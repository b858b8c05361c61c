/*
 * Prints a small generated file from start to end on a simulated printer and checks the commands
 * that the session adds to it: temperature requests and speed factors. Constructing a ReportsRun
 * does the whole print, so the tests only read what it left behind. The scripted control makes the
 * requests, the simulator keeps the commands it executed, and the watch notes progress and replies
 * with times from the simulated link. One test compares printers with and without automatic
 * temperature reports; the other runs a table of speed requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "printer/file_lines.h"
#include "printer/print_session.h"
#include "simulated_printer.h"
#include "test_support.h"

namespace {

using printer::PrintRequest;
using printer::PrintResult;
using test_support::ScriptedControl;
using test_support::SimulatorSettings;

// Heats the bed and the nozzle, then 1,000 short moves of 20 ms each.
std::string small_file() {
  std::string text = "M140 S60\nM190 S60\nM109 S200\n";
  // The last move, i = 999, comes out as "G1 X99 Y9 F1200"; the speed test searches for that exact
  // text.
  for (int i = 0; i < 1000; ++i)
    text += "G1 X" + std::to_string(i % 100) + " Y" + std::to_string(i / 100) + " F1200\n";
  return text;
}
// Three heating lines and 1,000 moves: it must change together with small_file().
constexpr std::uint64_t file_lines = 1003;

// What a screen would see: the temperature lines' times, the speed asked.
class Watch final : public printer::PrintObserver {
 public:
  explicit Watch(const test_support::SimulatedPrinterLink& link) : link_(link), recording(link) {}
  void progress(const printer::PrintProgress& now) override {
    // Each call is passed on to recording, which the scripted control is built on and which keeps
    // the last progress for the tests.
    recording.progress(now);
    // Overwritten at each progress during the wait, so it ends as the last time the wait was seen.
    if (now.heating_wait) heating_seen_ms = link_.now_ms();
    most_speed = std::max(most_speed, now.speed_percent);
    last_speed = now.speed_percent;
  }
  void exchanged(printer::Direction direction, std::string_view line) override {
    recording.exchanged(direction, line);
    if (direction == printer::Direction::received && line.find("T:") != std::string_view::npos)
      reports_ms.push_back(link_.now_ms());
  }
  void message(std::string_view text) override { recording.message(text); }

  const test_support::SimulatedPrinterLink& link_;
  test_support::RecordingObserver recording;
  std::uint64_t heating_seen_ms = 0;
  std::vector<std::uint64_t> reports_ms;
  // Starting from 100 lets a run that never speeds up still compare equal to 100.
  int most_speed = 100, last_speed = 100;
};

struct ReportsRun {
  // Runs the print to its end; outcome, watch and simulator then hold the results.
  ReportsRun(const SimulatorSettings& settings, std::vector<ScriptedControl::Step> steps)
      : simulator(settings), link(simulator), watch(link),
        control(watch.recording, link, std::move(steps)) {
    test_support::write_file(dir.file("small.g"), small_file());
    std::string error;
    // ASSERT_TRUE cannot be used in a constructor, so a failed open is recorded and the run goes
    // on.
    EXPECT_TRUE(source.open(dir.file("small.g"), printer::LineRules::verbatim, error)) << error;
    outcome = printer::run_print(link, source, control, watch, timings, link, {"COM3", 115200});
  }
  std::vector<std::string> executed_starting(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& command : simulator.executed())
      if (command.rfind(prefix, 0) == 0) found.push_back(command);
    return found;
  }

  test_support::TempDir dir;
  printer::FileLines source;
  printer::PrintTimings timings;
  // Members are initialised in the order declared here: link needs simulator, watch needs link,
  // and control needs both watch.recording and link.
  test_support::PrinterSimulator simulator;
  test_support::SimulatedPrinterLink link;
  Watch watch;
  ScriptedControl control;
  printer::PrintOutcome outcome;
};

SimulatorSettings usual_printer() {
  SimulatorSettings settings;
  settings.reset_ms = 500;
  settings.heating_ms = 2000;
  settings.line_ms = 20;
  return settings;
}

TEST(PrintTemperatures, StayFreshBetweenLinesWithOrWithoutAutoReports) {
  for (const bool capable : {true, false}) {
    SCOPED_TRACE(capable ? "auto-reports" : "no auto-reports");
    SimulatorSettings settings = usual_printer();
    settings.auto_report_capable = capable;
    ReportsRun run(settings, {});
    ASSERT_EQ(run.outcome.result, PrintResult::printed) << run.outcome.message;
    const std::vector<std::string>& executed = run.simulator.executed();
    // The capabilities are asked before the file's first line.
    const auto m115 = std::find(executed.begin(), executed.end(), "M115");
    ASSERT_NE(m115, executed.end());
    // Positions in the executed list are compared: the smaller one ran earlier.
    EXPECT_LT(m115 - executed.begin(),
              std::find(executed.begin(), executed.end(), "M140 S60") - executed.begin());
    if (capable) {
      // Reports are switched on once, and off again by the closing line that restoring_lines()
      // adds after the file.
      EXPECT_EQ(run.executed_starting("M155"), (std::vector<std::string>{"M155 S2", "M155 S0"}));
      EXPECT_EQ(executed.back(), "M155 S0");
      // The session's silence probe is an M105 as well, so an empty list also shows that no probe
      // was executed.
      EXPECT_TRUE(run.executed_starting("M105").empty());
    } else {
      EXPECT_TRUE(run.executed_starting("M155").empty());
      EXPECT_GE(run.executed_starting("M105").size(), 3u);
    }
    // From the end of the heating wait to the end of the print, a report
    // every few seconds.
    std::vector<std::uint64_t> times;
    for (std::uint64_t at : run.watch.reports_ms)
      if (at > run.watch.heating_seen_ms) times.push_back(at);
    ASSERT_FALSE(times.empty());
    // The two ends count as reports, or a silent stretch right after heating or just before the
    // end would go unnoticed. With heating seen until 5000, reports at 7000 and 9000 and the end
    // at 10000, the gaps are 2000, 2000 and 1000.
    times.insert(times.begin(), run.watch.heating_seen_ms);
    times.push_back(run.link.now_ms());
    std::uint64_t longest = 0;
    for (std::size_t i = 1; i < times.size(); ++i) longest = std::max(longest, times[i] - times[i - 1]);
    EXPECT_LE(longest, 6000u);
    // Makes sure the print outlasts the 6-second limit by far; 1,000 moves of 20 ms take about 20
    // seconds.
    EXPECT_GT(run.link.now_ms() - run.watch.heating_seen_ms, 15000u);
    EXPECT_EQ(run.watch.recording.last.temperatures.nozzle_target, 200);
    EXPECT_EQ(run.watch.recording.last.temperatures.bed_target, 60);
  }
}

// One run of the speed test: the requests made and what must come of them.
struct SpeedCase {
  const char* name;
  std::vector<ScriptedControl::Step> steps;
  PrintResult result;
  std::vector<std::string> speed_commands;  // as executed, in order
  int most_percent;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const SpeedCase& c, std::ostream* out) { *out << c.name; }

std::vector<ScriptedControl::Step> times(int count, PrintRequest request, std::uint64_t after) {
  return std::vector<ScriptedControl::Step>(static_cast<std::size_t>(count), {request, after});
}

// Turns {110, 100} into "M220 S110", "M220 S100".
std::vector<std::string> percents(std::initializer_list<int> values) {
  std::vector<std::string> out;
  for (int value : values) out.push_back("M220 S" + std::to_string(value));
  return out;
}

// Steps are 10 percent. Twelve requests for faster reach 200 after ten, and the last two send
// nothing; seven for slower stop at 50 after five. The final 100 in a list is the session giving
// the factor back, not a request, so a run that never changed the speed expects no M220 at all.
const SpeedCase speed_cases[] = {
    {"up_and_down_then_back_at_the_end",
     {{PrintRequest::faster, 100}, {PrintRequest::faster}, {PrintRequest::faster},
      {PrintRequest::slower, 200}},
     PrintResult::printed, percents({110, 120, 130, 120, 100}), 130},
    {"no_faster_than_200", times(12, PrintRequest::faster, 100), PrintResult::printed,
     percents({110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 100}), 200},
    {"no_slower_than_50", times(7, PrintRequest::slower, 100), PrintResult::printed,
     percents({90, 80, 70, 60, 50, 100}), 100},
    {"unchanged_is_not_said", {}, PrintResult::printed, {}, 100},
    {"back_on_a_cancel",
     {{PrintRequest::faster, 100}, {PrintRequest::cancel, 150}},
     PrintResult::cancelled, percents({110, 100}), 110},
};

class PrintSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(PrintSpeed, StepsTheFactorAndGivesItBack) {
  const SpeedCase& c = GetParam();
  ReportsRun run(usual_printer(), c.steps);
  ASSERT_EQ(run.outcome.result, c.result) << run.outcome.message;
  EXPECT_EQ(run.executed_starting("M220"), c.speed_commands);
  // The simulator's own factor is checked too, besides the commands and the progress shown.
  EXPECT_EQ(run.simulator.speed_percent(), 100);
  EXPECT_EQ(run.watch.most_speed, c.most_percent);
  EXPECT_EQ(run.watch.last_speed, 100);
  const std::vector<std::string>& executed = run.simulator.executed();
  if (c.result == PrintResult::printed) {
    // Every line of the file went, and the factor's return after them.
    EXPECT_EQ(run.outcome.acknowledged_lines, file_lines);
    if (!c.speed_commands.empty()) {
      // Both searches run from the end, so the smaller distance is the later command. A missing
      // M220 S100 would give the full length and fail.
      const auto last_move = std::find(executed.rbegin(), executed.rend(), "G1 X99 Y9 F1200");
      const auto back = std::find(executed.rbegin(), executed.rend(), "M220 S100");
      EXPECT_LT(back - executed.rbegin(), last_move - executed.rbegin());
    }
  } else {
    // After the heaters' switch-off.
    const auto heaters = std::find(executed.begin(), executed.end(), "M104 S0");
    // The cancelled case sends M220 S100 just once, so the first match is the return to normal
    // speed.
    const auto back = std::find(executed.begin(), executed.end(), "M220 S100");
    EXPECT_LT(heaters - executed.begin(), back - executed.begin());
  }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, PrintSpeed, testing::ValuesIn(speed_cases),
                         [](const testing::TestParamInfo<SpeedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
