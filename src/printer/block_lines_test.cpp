/*
 * Writes small files and reads each back through BlockLines with several block sizes, expecting
 * the same lines whatever the size.
 */
#include "printer/block_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace printer {
namespace {

// With blocks of 3 bytes, "G28\nG1 X1" comes as "G28", "\nG1" and " X1": the first line ends at
// the very start of the second block.
TEST(BlockLines, CutsLinesAsGetlineDoesWhereverTheBlocksEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } const cases[] = {
      {"empty", "", {}},
      {"one end of line", "\n", {""}},
      {"last line without end", "G28\nG1 X1", {"G28", "G1 X1"}},
      {"blank lines kept", "G28\n\n\r\nM104\n", {"G28", "", "\r", "M104"}},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    test_support::write_file(dir.file("x.g"), c.bytes);
    // Blocks of one byte, of a line's length, and larger than the file.
    for (const std::size_t block_bytes : {1u, 3u, 4u, 5u, 4096u}) {
      // The file and the reader are new for each size, so no position carries over.
      platform::InputFile file;
      std::string reason;
      ASSERT_TRUE(file.open(dir.file("x.g"), {}, reason)) << reason;
      BlockLines lines(block_bytes);
      std::vector<std::string> read;
      for (std::string line; lines.next(file, line);) read.push_back(line);
      EXPECT_FALSE(lines.failed()) << c.name;
      EXPECT_EQ(read, c.lines) << c.name << ", blocks of " << block_bytes;
    }
  }
}

}  // namespace
}  // namespace printer
