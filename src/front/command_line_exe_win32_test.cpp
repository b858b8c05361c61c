// The built program on Windows: names outside the ANSI code page, devices.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "test_support.h"

namespace {

std::vector<std::string> command(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), VISOR_GCODE_EXE);
  for (const char* value : {"--calibration", "0", "--temperature", "200", "--speed", "230"})
    arguments.push_back(value);
  return arguments;
}

std::filesystem::path from_utf8(const std::string& utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::vector<std::u8string> entries_of(const std::string& directory) {
  std::vector<std::u8string> names;
  for (const auto& entry : std::filesystem::directory_iterator(from_utf8(directory)))
    names.push_back(entry.path().filename().u8string());
  return names;
}

TEST(CommandLineExeOnWindows, NameOutsideTheAnsiCodePageWorks) {
  test_support::TempDir dir;
  // Latin, Greek and Japanese letters: no single code page holds them all.
  const std::string name = "visi\xC3\xA8re-\xCE\xB1-\xE6\x97\xA5.g";
  platform::ChildRun run = platform::run_child(command({"--output", dir.path() + "\\" + name}));
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::u8string> entries = entries_of(dir.path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0] == std::u8string(u8"visi\u00e8re-\u03b1-\u65e5.g"));
  EXPECT_EQ(std::filesystem::file_size(from_utf8(dir.path() + "\\" + name)),
            test_support::known_file().bytes);
}

TEST(CommandLineExeOnWindows, DeviceIsWrittenInPlace) {
  test_support::TempDir dir;
  // The device by its plain name and inside a directory: neither becomes a
  // file, and no temporary file is left beside it.
  for (const std::string& device : {std::string("NUL"), dir.path() + "\\NUL"}) {
    platform::ChildRun run = platform::run_child(command({"--output", device}));
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exit_code, 0) << device;
    EXPECT_TRUE(entries_of(dir.path()).empty()) << device;
  }
}

}  // namespace
