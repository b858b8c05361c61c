// The built program started as a printer host starts it, on any system.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/child_process.h"
#include "e2e_support.h"
#include "test_support.h"

namespace {

using e2e_support::with_program;
using test_support::known_file;
using test_support::TempDir;

// The size is compared before the digest because a differing byte count says more than two unlike
// hashes. The listing must match exactly, so a temporary file left beside the output fails the
// test too.
TEST(CommandLineExe, WritesTheKnownFile) {
  TempDir dir;
  std::string out = dir.file("rodeza0.g");
  test_process::ChildRun run = test_process::run_child(with_program(
      {"--calibration", "0", "--temperature", "200", "--speed", "230", "--output", out}));
  // Stops the test when the child did not start or failed, since the checks below read the file it
  // should have left.
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exit_code, 0);
  std::string bytes = test_support::read_file(out);
  EXPECT_EQ(bytes.size(), known_file().bytes);
  EXPECT_EQ(e2e_support::digest_of_bytes(bytes), known_file().sha256);
  EXPECT_EQ(test_support::directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST(CommandLineExe, RefusedValueCreatesNothing) {
  TempDir dir;
  std::string out = dir.file("rodeza0.g");
  // Out of range, and what an empty or mangled variable of a script gives.
  for (std::vector<std::string> values :
       {std::vector<std::string>{"--calibration", "0", "--temperature", "169"},
        {"--calibration=", "--temperature", "200"},
        {"--calibration", "-", "--temperature", "200"},
        {"--calibration", "0", "--temperature", "20 0"}}) {
    // The tail shared by the cases, added to this iteration's own copy. It names an output in the
    // watched directory, so a value accepted by mistake would leave a file there.
    values.insert(values.end(), {"--speed", "230", "--output", out});
    test_process::ChildRun run = test_process::run_child(with_program(values));
    ASSERT_TRUE(run.started);
    // 2 is the status of a refused command line; a failed run gives 1. The second case has only
    // three texts of its own, so its values[3] is the "--speed" appended above.
    EXPECT_EQ(run.exit_code, 2) << values[0] << values[1] << values[2] << values[3];
    EXPECT_TRUE(test_support::directory_entries(dir.path()).empty());
  }
}

// The figures, on every system the same: the file's own, and a dry run's.
TEST(CommandLineExe, JsonGivesTheFiguresOfTheFileWritten) {
  TempDir dir;
  // Standard output is captured in a second directory, so that the listing of the first still
  // shows the G-code file alone.
  TempDir elsewhere;
  std::string out = dir.file("rodeza0.g");
  std::string json = elsewhere.file("figures.json");
  test_process::ChildRun run = test_process::run_child(
      with_program({"--calibration", "0", "--temperature", "200", "--speed", "230", "--output", out,
               "--json"}),
      json);
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(test_support::directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
  std::string figures = test_support::read_file(json);
  EXPECT_TRUE(figures.starts_with("{\"file\":\"")) << figures;
  // The "file" member holds a temporary path, so the exact comparison starts after it, at the line
  // count.
  std::string rest = figures.substr(figures.find(",\"lines\""));
  // The figures agree with each other: 23389.611 mm of 1.75 mm filament (2.40528 mm2 in section)
  // make 56258.6 mm3, and 69.76 g is that volume at 1.24 g/cm3.
  EXPECT_EQ(rest,
            ",\"lines\":" + std::to_string(known_file().lines) +
            ",\"bytes\":" + std::to_string(known_file().bytes) +
            R"(,"estimated_seconds":42096,"filament_mm":23389.611,)"
            R"("filament_mm3":56258.6,"filament_g":69.76,"extruding_box_mm":{"min":{"x":-71.000,)"
            R"("y":-113.803,"z":0.000},"max":{"x":70.962,"y":72.000,"z":169.302}},)"
            R"("object_height_mm":169.302,"final_height_mm":169.302,"layers":486})"
            "\n");
}

// Calibration 200 raises the box's lowest Z from 0 to 200, so the final height is 369.305 while
// the object's stays 369.305 - 200 = 169.305. The text rounds what the JSON gives: 21773 s is 6 h
// 2 min 53 s, shown as 6 h 3 min.
TEST(CommandLineExe, DryRunPrintsTheFigures) {
  TempDir elsewhere;
  std::string out = elsewhere.file("out.txt");
  std::vector<std::string> fastest = {"--calibration", "200", "--temperature", "270", "--speed",
                                      "600", "--dry-run"};
  test_process::ChildRun run = test_process::run_child(with_program(fastest), out);
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exit_code, 0);
  // Shown as UTF-8 when it does not go to a console.
  EXPECT_PRED_FORMAT2(test_support::same_bytes, test_support::read_file(out),
            "Dur\u00e9" "e estim\u00e9" "e:     6 h 3 min (sans la chauffe)\n"
            "Filament:          23,39 m - 69,8 g de PLA 1,75 mm - hauteur 169,3 mm, 486 couches"
            " (la derni\u00e8re \u00e0 Z 369,31 mm)\n");

  // The same command again, now as JSON into the same capture file, which must hold this run's
  // output alone. "file" is null because a dry run writes none.
  fastest.push_back("--json");
  run = test_process::run_child(with_program(fastest), out);
  ASSERT_EQ(run.exit_code, 0);
  // Every file has the known file's line count.
  EXPECT_PRED_FORMAT2(test_support::same_bytes, test_support::read_file(out),
            "{\"file\":null,\"lines\":" + std::to_string(known_file().lines) +
            R"(,"bytes":63611101,"estimated_seconds":21773,)"
            R"("filament_mm":23389.611,"filament_mm3":56258.6,"filament_g":69.76,)"
            R"("extruding_box_mm":{"min":{"x":-71.000,"y":-113.803,"z":200.000},)"
            R"("max":{"x":70.962,"y":72.000,"z":369.305}},"object_height_mm":169.305,"final_height_mm":369.305,)"
            R"("layers":486})"
            "\n");
}

}  // namespace
