#include "platform/files/output_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace platform {
namespace {

using test_support::directory_entries;
using test_support::read_file;
using test_support::TempDir;

TEST(OutputFile, ReplacesTheTargetOnlyOnCommit) {
  TempDir dir;
  std::string target = dir.file("rodeza0.g");
  test_support::write_file(target, "previous");
  OutputFile file;
  ASSERT_TRUE(file.open(target)) << file.failure().reason;
  std::string big(OutputFile::buffer_size + 123, 'x');  // more than one buffer
  ASSERT_TRUE(file.write("G90\n", 4));
  ASSERT_TRUE(file.write(big.data(), big.size()));
  // Nobody sees a partial file.
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(target), "previous");
  ASSERT_TRUE(file.commit()) << file.failure().reason;
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(target), "G90\n" + big);
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST(OutputFile, DiscardKeepsThePreviousFileAndLeavesNothing) {
  TempDir dir;
  std::string target = dir.file("rodeza0.g");
  test_support::write_file(target, "previous");
  {
    OutputFile file;
    ASSERT_TRUE(file.open(target));
    file.write("G90\n", 4);
  }  // destroyed without commit
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(target), "previous");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST(OutputFile, RefusesTargetsThatCannotBeCreated) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("rodeza0.g"));
  for (const std::string& target : {dir.file("rodeza0.g"), dir.file("missing/rodeza0.g")}) {
    OutputFile file;
    EXPECT_FALSE(file.open(target)) << target;
    EXPECT_NE(file.failure().step, TargetStep::none);
    EXPECT_FALSE(file.write("G90\n", 4));
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

}  // namespace
}  // namespace platform
