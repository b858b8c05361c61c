/*
 * Checks the progress row, the printer's own row, the plan's layers and times, and the duration
 * texts. The row tests start from halfway(), which has every part present, and change a few
 * fields. The end time depends on the clock, so expected texts stop at "fin " or leave it out.
 */
#include "front/jobs/print_progress_line.h"

#include <algorithm>
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "front/jobs/print_plan.h"
#include "text/latin1_literal.h"

namespace front {
namespace {

// The count is just under half, to show rounding down, while 199.6 and 60.2 must round to the
// nearest degree.
PrintStatus halfway() {
  PrintStatus status;
  status.acknowledged_lines = 2058164;
  status.total_lines = 4116329;
  status.layer = 243;
  status.layers = 486;
  status.temperatures.has_nozzle = true;
  status.temperatures.nozzle = 199.6;
  status.temperatures.nozzle_target = 200;
  status.temperatures.has_bed = true;
  status.temperatures.bed = 60.2;
  status.temperatures.bed_target = 60;
  status.speed_percent = 120;
  status.seconds_left = 5 * 3600 + 51 * 60;
  return status;
}

TEST(PrintProgressLine, ShowsEverythingWhereItFitsAndDropsTheLeastUsefulFirst) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  std::string whole = print_progress_line(halfway(), 200);
  EXPECT_EQ(whole.rfind("ligne 2058164/4116329 (49,9 %) - couche 243/486 - buse 200/200 °C"
                        " - plateau 60/60 °C - vitesse 120 % - reste 5 h 51 min - fin "_latin1,
                        0),
            0u)
      << whole;
  struct Case {
    int columns;
    std::string line;
  };
  // Without the end time the row has 119 characters, without the layer 102, and without the bed
  // 83, which fits the 99 usable at 100 columns. The next removals leave 67, 48 and 30; at 20
  // columns the count itself is cut to 19.
  const Case cases[] = {
      {100,
       "ligne 2058164/4116329 (49,9 %) - buse 200/200 °C - vitesse 120 % - reste 5 h 51 min"_latin1},
      {80, "ligne 2058164/4116329 (49,9 %) - buse 200/200 °C - reste 5 h 51 min"_latin1},
      {60, "ligne 2058164/4116329 (49,9 %) - buse 200/200 °C"_latin1},
      {40, "ligne 2058164/4116329 (49,9 %)"},
      {20, "ligne 2058164/41163"},
      {1, ""},
  };
  for (const Case& c : cases) {
    std::string line = print_progress_line(halfway(), c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
    // Strictly shorter, so the last column stays free; at one column the row must be empty.
    EXPECT_LT(line.size(), static_cast<std::size_t>(std::max(c.columns, 1))) << c.columns;
  }
}

TEST(PrintProgressLine, SaysPausedHeatingAndTheSpeedOnlyWhenChanged) {
  PrintStatus status = halfway();
  status.paused = true;
  status.heating = true;
  std::string line = print_progress_line(status, 200);
  EXPECT_NE(line.find("EN PAUSE"), std::string::npos) << line;
  EXPECT_NE(line.find("chauffe 200/200"), std::string::npos) << line;
  status.speed_percent = 100;
  EXPECT_EQ(print_progress_line(status, 200).find("vitesse"), std::string::npos);
}

TEST(PrintProgressLine, LeavesThePrinterToItsOwnRowWhenAskedTo) {
  PrintStatus status = halfway();
  std::string line = print_progress_line(status, 200, PrinterState::apart);
  // The time left right after the layer proves that the temperatures and the speed are gone.
  EXPECT_EQ(line.rfind("ligne 2058164/4116329 (49,9 %) - couche 243/486 - reste 5 h 51 min - fin ",
                       0),
            0u)
      << line;
  EXPECT_EQ(printer_state_text(status),
            "buse 200/200 °C - plateau 60/60 °C - vitesse 120 %"_latin1);
  status.speed_percent = 100;
  status.temperatures = {};
  EXPECT_EQ(printer_state_text(status), "vitesse 100 %");
}

TEST(PrintProgressLine, WritesTheSameUnderAFrenchLocale) {
  PrintStatus status = halfway();
  // Four digits before the decimal point, where a locale could add a grouping mark as well as a
  // decimal comma.
  status.temperatures.bed = 1234.5;
  const std::string in_c = print_progress_line(status, 200) + printer_state_text(status);
  // Copied, because a later setlocale call may overwrite the string it returned.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  bool french = false;
  for (const char* name : {"fr_FR.UTF-8", "French_France.1252"})
    french = french || std::setlocale(LC_ALL, name) != nullptr;
  if (!french) GTEST_SKIP() << "no French locale on this system";
  const std::string in_french = print_progress_line(status, 200) + printer_state_text(status);
  // Restored before the check, so the tests that follow run under the locale they expect.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(in_french, in_c);
}

TEST(PrintPlan, FollowsLayersAndSharesTheTimeByLine) {
  PrintPlan plan;
  const char* lines[] = {"G28",           "G1 Z0.3 F600",   "G1 X10 E1 F600", "G1 X20 E2",
                         "G1 Z0.6",       "G1 X10 E3",      "G1 X0 E4",       "M84"};
  std::uint64_t number = 0;
  for (const char* line : lines) plan.add_line(++number, line);
  plan.finish();
  EXPECT_EQ(plan.layers(), 2u);
  EXPECT_EQ(plan.layer_at(1), 0u);
  EXPECT_EQ(plan.layer_at(4), 1u);
  EXPECT_EQ(plan.layer_at(8), 2u);
  EXPECT_DOUBLE_EQ(plan.seconds_before(1), 0.0);
  EXPECT_GT(plan.seconds_before(7), plan.seconds_before(4));
  EXPECT_LE(plan.seconds_before(8), plan.total_seconds());
  EXPECT_GT(plan.total_seconds(), 0.0);
}

TEST(DurationText, WritesHoursAndMinutes) {
  EXPECT_EQ(duration_text(20), "moins d'une minute");
  EXPECT_EQ(duration_text(3 * 60), "3 min");
  EXPECT_EQ(duration_text(11 * 3600 + 42 * 60), "11 h 42 min");
  // Minutes are padded to two digits only after hours.
  EXPECT_EQ(duration_text(3600 + 5 * 60), "1 h 05 min");
}

}  // namespace
}  // namespace front
