#include "platform/output_file.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace platform {
namespace {

TEST(OutputFile, NewFileGetsTheUsualPermissions) {
  test_support::TempDir dir;
  OutputFile file;
  ASSERT_TRUE(file.open(dir.file("out.g")));
  ASSERT_TRUE(file.commit());
  std::string error;
  EXPECT_EQ(test_support::run_shell(dir.path(), "umask 022; test \"$(stat -c %a out.g)\" != 600",
                                    &error), 0);
}

}  // namespace
}  // namespace platform
