#include "summary/print_summary.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "summary/summary_text.h"
#include "test_support.h"
#include "text/latin1_literal.h"
#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace summary {
namespace {

PrintFigures figures_of(const std::vector<std::string>& lines, const MotionLimits& limits = {}) {
  PrintSummary summary(limits);
  for (const std::string& line : lines) {
    std::string with_feed = line + "\n";
    summary.add_line(with_feed.data(), with_feed.size());
  }
  return summary.finish();
}

// Stops end at rest, so that the times below work out by hand. F600 is
// 10 mm/s; every move accelerates at 1000 mm/s² unless an axis limits it.
MotionLimits resting_stops() {
  MotionLimits limits;
  limits.stop_v = 0.0;
  return limits;
}

TEST(PlannedTime, HandComputedMoves) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    double seconds;
  } cases[] = {
      // 10 mm at 10 mm/s, plus 0.01 s lost speeding up and 0.01 s slowing down.
      {"a move that reaches its feed rate", {"G1 F600 X10"}, 1.01},
      // 0.01 mm: up to sqrt(a d) = 3.16 mm/s and down again, 2 sqrt(d / a).
      {"a move too short to reach it", {"G1 F600 X0.01"}, 0.0063245553},
      {"two collinear moves keep their speed", {"G1 F600 X5", "G1 X10"}, 1.01},
      {"a thousand short collinear moves keep it too",
       [] {
         std::vector<std::string> lines{"G1 F600"};
         for (int i = 1; i <= 1000; ++i) lines.push_back("G1 X" + std::to_string(i / 100.0));
         return lines;
       }(),
       1.01},
      // Corner speed sqrt(1000 * 0.013 * s / (1 - s)), s = sin 45°: 5.6022 mm/s.
      // Each move: 0.01 s up to 10 mm/s, 0.0043978 s down to 5.6022 over
      // 0.0343076 mm, the rest at 10 mm/s.
      {"a right-angle corner", {"G1 F600 X10", "G1 Y10"}, 2.0119340},
      // E is part of the direction: both turns are right angles. The 1 mm of
      // filament alone: up from and down to 5.6022 mm/s around 0.93 mm at 10.
      {"an extrude-only move between two XY moves",
       {"G1 F600 X10", "G1 E1", "G1 X20"},
       2.1138681},
      // Up to 10 mm/s, then from 10 to 20 in the second move and down to rest.
      {"a feed-rate change", {"G1 F600 X10", "G1 F1200 X20"}, 1.5175},
      // Z: at most 5 mm/s and 100 mm/s², 0.05 s up and down over 0.125 mm each.
      {"a Z move keeps to the Z axis's limits", {"G1 F600 Z1"}, 0.25},
      // The turn accelerates along (1, 0, -1)/sqrt 2, so Z's 100 mm/s² bound it
      // to 141.42 mm/s², and the corner to 2.1068 mm/s.
      {"a corner out of a Z move keeps to Z's acceleration",
       {"G1 F600 Z1", "G1 X10"},
       1.2414859},
      {"heating stops the machine", {"G1 F600 X5", "M109 S200", "G1 X10"}, 1.02},
      {"homing stops it and goes to zero", {"G1 F600 X5", "G28", "G1 X5"}, 1.02},
      {"lines that do not move take no time", {"G90", "M106 S200", "G92 E0.0"}, 0.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(figures_of(c.lines, resting_stops()).seconds, c.seconds, 1e-6) << c.what;
}

TEST(Filament, IsTheHighestLengthPushed) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    double filament_mm;
  } cases[] = {
      {"absolute E", {"G1 F600 X10 E5", "G1 X20 E7.5"}, 7.5},
      {"across a G92 reset", {"G1 F600 X10 E5", "G92 E0.0", "G1 X20 E3"}, 8.0},
      {"a retraction is not counted twice",
       {"G1 F600 X10 E5", "G1 E4", "G1 X20 E6"},
       6.0},
      {"a reset after a retraction starts from where the filament is",
       {"G1 F600 X10 E5", "G1 E4", "G92 E0", "G1 X20 E2"},
       6.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(figures_of(c.lines).filament_mm, c.filament_mm, 1e-9) << c.what;
}

TEST(Geometry, CoversTheMovesThatLayMaterial) {
  PrintFigures f = figures_of({
      "G1 F600 X-50 Y40 Z0.2",  // travels lay nothing
      "G1 X-10 Y10",
      "G1 X10 E1",
      "G1 Z0.4",
      "G1 X-5 Y-20 E2",
      "G1 X0 Y0 E2.5",  // the same level again
      "G1 Z5 X30",
      "G1 E2.2",  // a retraction lays nothing either
  });
  EXPECT_TRUE(f.extrudes);
  EXPECT_EQ(f.box_min, (Point{-10, -20, 0.2}));
  EXPECT_EQ(f.box_max, (Point{10, 10, 0.4}));
  EXPECT_DOUBLE_EQ(f.top_z, 0.4);
  // Measured from the first travel's Z, where the bed's calibration puts it.
  EXPECT_DOUBLE_EQ(f.start_z, 0.2);
  EXPECT_DOUBLE_EQ(f.object_height, 0.2);
  EXPECT_EQ(f.layers, 2u);
  EXPECT_EQ(f.lines, 8u);

  PrintFigures none = figures_of({"G90", "G1 F600 X10 Z3"});
  EXPECT_FALSE(none.extrudes);
  EXPECT_EQ(none.layers, 0u);
  EXPECT_EQ(none.top_z, 0.0);
  EXPECT_EQ(none.object_height, 0.0);
  EXPECT_EQ(none.bytes, 19u);
}

// A machine that never has to slow down: distance over feed.
MotionLimits unbounded() {
  MotionLimits limits;
  limits.acceleration = 1e15;
  limits.max_axis_acceleration = {1e15, 1e15, 1e15, 1e15};
  limits.max_axis_v = {1e15, 1e15, 1e15, 1e15};
  return limits;
}

// The generator's lines as they come, into the usual estimate and into
// distance over feed.
PrintFigures run_stream(const char* calibration, const char* temperature, const char* speed,
                        double* distance_over_feed) {
  toolpath::EnteredValues values;
  toolpath::set_field_text(values.calibration, calibration);
  toolpath::set_field_text(values.temperature, temperature);
  toolpath::set_field_text(values.speed, speed);
  PrintSummary estimate;
  PrintSummary plain(unbounded());
  toolpath::CallSink sink([&](const char* text, std::size_t length) {
    estimate.add_line(text, length);
    plain.add_line(text, length);
    return 1;
  });
  EXPECT_TRUE(toolpath::generate_program(values, sink));
  *distance_over_feed = plain.finish().seconds;
  return estimate.finish();
}

// The figures of an estimate made independently of this one.
TEST(RealStream, MatchesTheReferenceForTheUsualValues) {
  double plain = 0.0;
  PrintFigures f = run_stream("0", "200", "230", &plain);
  EXPECT_EQ(f.lines, test_support::known_file().lines);
  EXPECT_EQ(f.bytes, test_support::known_file().bytes);
  EXPECT_NEAR(f.seconds, 42096.0, 42096.0 * 0.005);
  EXPECT_NEAR(f.filament_mm, 23389.611, 0.0005);
  EXPECT_NEAR(f.filament_mm3 / 1000.0, 56.26, 0.005);
  EXPECT_NEAR(f.filament_g, 69.8, 0.05);
  EXPECT_EQ(f.layers, 486u);
  EXPECT_NEAR(f.top_z, 169.302, 0.0005);
  EXPECT_EQ(f.box_min, (Point{-71.0, -113.803, 0.0}));
  EXPECT_EQ(f.box_max, (Point{70.962, 72.0, 169.302}));
  // Slow enough that the corners hardly count.
  EXPECT_LT(f.seconds, plain * 1.001);
  EXPECT_EQ(summary_lines(f),
            (std::vector<std::string>{
                "Durée estimée:     11 h 42 min (sans la chauffe)"_latin1,
                "Filament:          23,39 m - 69,8 g de PLA 1,75 mm - hauteur 169,3 mm, 486 couches"
                " (la dernière à Z 169,30 mm)"_latin1,
            }));
}

TEST(RealStream, CornersCostAboutAThirdMoreAtTheHighestSpeed) {
  double plain = 0.0;
  PrintFigures f = run_stream("200", "270", "600", &plain);
  EXPECT_EQ(f.layers, 486u);
  EXPECT_NEAR(f.top_z, 369.305, 0.0005);
  EXPECT_GT(f.seconds, plain * 1.25);
  EXPECT_LT(f.seconds, plain * 1.45);
}

// The calibration moves the whole object up or down, never changes its height.
TEST(RealStream, TheObjectIsAsTallWhateverTheCalibration) {
  struct Case {
    const char* calibration;
    double start_z;
  } cases[] = {{"-40", -40.0}, {"-0.5", -0.5}, {"0", 0.0}, {"12.345", 12.345}, {"200", 200.0}};
  for (const Case& c : cases) {
    double plain = 0.0;
    PrintFigures f = run_stream(c.calibration, "200", "600", &plain);
    EXPECT_EQ(french_decimal(f.object_height, 1), "169,3") << c.calibration;
    EXPECT_NEAR(f.start_z, c.start_z, 0.0005) << c.calibration;
    EXPECT_NEAR(f.top_z - f.start_z, f.object_height, 1e-9) << c.calibration;
  }
}

}  // namespace
}  // namespace summary
