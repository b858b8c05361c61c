// The built program started as a printer host starts it, on any system.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "sha256.h"
#include "test_support.h"

namespace {

using test_support::TempDir;

std::vector<std::string> command(std::vector<std::string> arguments) {
  // The program comes first, as run_child takes it from the head of the list; the parameter is a
  // copy, so the caller's list stays as it was.
  arguments.insert(arguments.begin(), VISOR_GCODE_EXE);
  return arguments;
}

TEST(CommandLineExe, WritesTheKnownFile) {
  TempDir dir;
  std::string out = dir.file("rodeza0.g");
  platform::ChildRun run = platform::run_child(command(
      {"--calibration", "0", "--temperature", "200", "--speed", "230", "--output", out}));
  // Without a run that started and ended well there is no file worth reading, so these two checks
  // end the test.
  ASSERT_TRUE(run.started);
  ASSERT_EQ(run.exit_code, 0);
  std::string bytes = test_support::read_file(out);
  EXPECT_EQ(bytes.size(), 63609747u);
  test_support::Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  EXPECT_EQ(digest.hex_digest(),
            "e8e754991d9616dc0619428eb942d3abc0e471ff58940c889dec91e770af924a");
  // The whole listing is compared, so a temporary file left beside the output fails the test too.
  EXPECT_EQ(test_support::directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST(CommandLineExe, RefusedValueCreatesNothing) {
  TempDir dir;
  std::string out = dir.file("rodeza0.g");
  // Only the temperature is wrong: 169 is one below the lowest accepted value, 170.
  platform::ChildRun run = platform::run_child(command(
      {"--calibration", "0", "--temperature", "169", "--speed", "230", "--output", out}));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_TRUE(test_support::directory_entries(dir.path()).empty());
}

}  // namespace
