#include "front/jobs/print_progress_line.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "front/jobs/print_plan.h"
#include "text/latin1_literal.h"

namespace front {
namespace {

PrintStatus halfway() {
  PrintStatus status;
  status.acknowledged_lines = 2058164;
  status.total_lines = 4116329;
  status.layer = 243;
  status.layers = 486;
  status.temperatures.has_nozzle = true;
  status.temperatures.nozzle = 199.6;
  status.temperatures.nozzle_target = 200;
  status.seconds_left = 5 * 3600 + 51 * 60;
  return status;
}

TEST(PrintProgressLine, ShowsEverythingWhereItFitsAndDropsTheEndFirst) {
  std::string whole = print_progress_line(halfway(), 200);
  EXPECT_EQ(whole.rfind("ligne 2058164/4116329 (49,9 %) - couche 243/486 - buse 200/200 °C"
                        " - reste 5 h 51 min - fin "_latin1, 0),
            0u)
      << whole;
  for (int columns : {100, 80, 60, 40, 20, 5}) {
    std::string line = print_progress_line(halfway(), columns);
    EXPECT_LT(line.size(), static_cast<std::size_t>(columns)) << line;
    EXPECT_EQ(line.rfind(std::string("ligne 2058164").substr(0, line.size()), 0), 0u) << line;
  }
  EXPECT_EQ(print_progress_line(halfway(), 80).find("fin "), std::string::npos);
}

TEST(PrintProgressLine, SaysPausedAndHeating) {
  PrintStatus status = halfway();
  status.paused = true;
  status.heating = true;
  std::string line = print_progress_line(status, 200);
  EXPECT_NE(line.find("EN PAUSE"), std::string::npos) << line;
  EXPECT_NE(line.find("chauffe 200/200"), std::string::npos) << line;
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

TEST(TimeLeft, CorrectsTheEstimateByThePaceSinceTheLastHeating) {
  using namespace std::chrono;
  TimeLeft left;
  EXPECT_LT(left.seconds_left(1000), 0);
  auto start = steady_clock::now();
  // Heating takes its time, which the estimate does not count.
  left.update(start, 0, true);
  left.update(start + seconds(300), 0, true);
  left.update(start + seconds(300), 0, false);
  EXPECT_DOUBLE_EQ(left.seconds_left(1000), 1000);
  // Then the print goes twice as slowly as estimated.
  left.update(start + seconds(500), 100, false);
  EXPECT_DOUBLE_EQ(left.seconds_left(1000), 1800);
}

TEST(DurationText, WritesHoursAndMinutes) {
  EXPECT_EQ(duration_text(20), "moins d'une minute");
  EXPECT_EQ(duration_text(3 * 60), "3 min");
  EXPECT_EQ(duration_text(11 * 3600 + 42 * 60), "11 h 42 min");
  EXPECT_EQ(duration_text(3600 + 5 * 60), "1 h 05 min");
}

}  // namespace
}  // namespace front
