/*
 * Calls read_small_file with a limit of 100 bytes on files, a folder and absent names, and checks
 * the status and byte count of each.
 */
#include "platform/files/small_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

using Status = platform::SmallFileReading::Status;

TEST(SmallFile, ReadsAFileWholeAndTellsWhatElseItFound) {
  test_support::TempDir dir;
  // Two lines of 11 characters, each with \r\n, make the 26 bytes expected below.
  test_support::write_file(dir.file("config"), "[printer a]\r\nport = COM3\r\n");
  // One byte past the limit is too large; exactly 100 is still read whole.
  test_support::write_file(dir.file("big"), std::string(101, '#'));
  test_support::write_file(dir.file("exact"), std::string(100, '#'));
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    const char* name;
    Status status;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"config", Status::read, 26},
      {"exact", Status::read, 100},
      {"big", Status::too_large, 0},
      {"folder", Status::not_regular, 0},
      {"absent", Status::missing, 0},
      {"absent-folder/config", Status::missing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SmallFileReading reading = platform::read_small_file(dir.file(c.name), 100);
    EXPECT_EQ(reading.status, c.status) << reading.reason;
    EXPECT_EQ(reading.bytes.size(), c.bytes);
  }
}

}  // namespace
