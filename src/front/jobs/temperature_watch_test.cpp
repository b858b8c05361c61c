/*
 * Feeds a TemperatureWatch scripted readings and compares what it says, word for word. Time is
 * counted in seconds from a fixed origin, so a wait of 30 s takes no real time. One test runs
 * nozzle scenarios from a table through a common helper; the other drives the bed by hand beside a
 * nozzle that stays at its target.
 */
#include "front/jobs/temperature_watch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/latin1_literal.h"

namespace front {
namespace {

struct Report {
  int at_seconds;
  double nozzle, nozzle_target;
  bool heating_wait = false;
};

// Every message said over the reports, each with the second it came at.
std::vector<std::string> said_over(const std::vector<Report>& reports) {
  // One watch takes the whole series, since what it says depends on earlier reports; a new one per
  // call keeps the cases apart.
  TemperatureWatch watch;
  std::vector<std::string> said;
  for (const Report& report : reports) {
    printer::Temperatures read;
    read.has_nozzle = true;
    read.nozzle = report.nozzle;
    read.nozzle_target = report.nozzle_target;
    for (std::string& message :
         watch.update(read, report.heating_wait,
                      TemperatureWatch::TimePoint{} + std::chrono::seconds(report.at_seconds)))
      said.push_back(std::to_string(report.at_seconds) + ": " + message);
  }
  return said;
}

TEST(TemperatureWatch, SaysAHeaterLongWellUnderItsTargetOnceAndItsReturn) {
  struct Case {
    const char* what;
    std::vector<Report> reports;
    std::vector<std::string> said;
  };
  const std::string fell =
      "Attention: la buse est à 180 °C pour une consigne de 200 °C depuis 30 s"_latin1;
  // The wait runs from the first low reading: low at 10 s, silent at 39 s, said at 40 s. In the
  // second case 190 at 35 s ends the dip, so the one begun at 36 s is only 24 s old at the end.
  const Case cases[] = {
      {"falls for 30 s, stays, comes back",
       {{0, 200, 200}, {10, 180, 200}, {39, 180, 200}, {40, 180, 200}, {60, 180, 200},
        {70, 199, 200}, {80, 199, 200}},
       {"40: " + fell, "70: la buse est revenue à 199 °C (consigne 200 °C)"_latin1}},
      {"dips shorter than 30 s, each",
       {{0, 200, 200}, {10, 180, 200}, {35, 190, 200}, {36, 180, 200}, {60, 180, 200}},
       {}},
      {"15 degrees under is still within",
       {{0, 200, 200}, {10, 185, 200}, {100, 185, 200}},
       {}},
      {"warming up to a new target without a wait",
       {{0, 200, 200}, {10, 200, 240}, {100, 205, 240}, {200, 225, 240}},
       {}},
      {"in a heating wait",
       {{0, 200, 200}, {10, 180, 200, true}, {100, 180, 200, true}},
       {}},
      {"the heater switched off",
       {{0, 200, 200}, {10, 100, 0}, {100, 25, 0}},
       {}},
      {"never reached its target",
       {{0, 20, 200}, {100, 20, 200}},
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(said_over(c.reports), c.said) << c.what;
}

TEST(TemperatureWatch, WatchesTheBedApart) {
  TemperatureWatch watch;
  printer::Temperatures read;
  read.has_nozzle = true;
  read.nozzle = read.nozzle_target = 200;
  read.has_bed = true;
  read.bed = read.bed_target = 60;
  const TemperatureWatch::TimePoint start{};
  EXPECT_TRUE(watch.update(read, false, start).empty());
  // Low from 1 s on, so the 30 s are up at 31 s.
  read.bed = 40;
  EXPECT_TRUE(watch.update(read, false, start + std::chrono::seconds(1)).empty());
  std::vector<std::string> said = watch.update(read, false, start + std::chrono::seconds(31));
  // Stops the test here on an empty list, before said[0] is read.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "Attention: le plateau est à 40 °C pour une consigne de 60 °C depuis 30 s"_latin1);
}

}  // namespace
}  // namespace front
