#include "platform/environment_variable.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// Set, empty and unset are three answers: the caller decides what empty means.
TEST(EnvironmentVariable, TellsSetEmptyAndUnsetApart) {
  ASSERT_EQ(::setenv("VISOR_TEST_VARIABLE", "/home/an\xC3\xA1", 1), 0);
  EXPECT_EQ(platform::environment_variable("VISOR_TEST_VARIABLE"), "/home/an\xC3\xA1");
  ASSERT_EQ(::setenv("VISOR_TEST_VARIABLE", "", 1), 0);
  EXPECT_EQ(platform::environment_variable("VISOR_TEST_VARIABLE"), "");
  ASSERT_EQ(::unsetenv("VISOR_TEST_VARIABLE"), 0);
  EXPECT_FALSE(platform::environment_variable("VISOR_TEST_VARIABLE"));
}

}  // namespace
