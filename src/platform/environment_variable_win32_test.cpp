#include "platform/environment_variable.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Set, empty and unset are three answers, and a value outside the ANSI code
// page comes back whole, in UTF-8.
TEST(EnvironmentVariable, TellsSetEmptyAndUnsetApart) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"VISOR_TEST_VARIABLE", L"C:\\Users\\\u0410\u043d\u044f"));
  EXPECT_EQ(platform::environment_variable("VISOR_TEST_VARIABLE"),
            "C:\\Users\\\xD0\x90\xD0\xBD\xD1\x8F");
  ASSERT_TRUE(SetEnvironmentVariableW(L"VISOR_TEST_VARIABLE", L""));
  EXPECT_EQ(platform::environment_variable("VISOR_TEST_VARIABLE"), "");
  ASSERT_TRUE(SetEnvironmentVariableW(L"VISOR_TEST_VARIABLE", nullptr));
  EXPECT_FALSE(platform::environment_variable("VISOR_TEST_VARIABLE"));
}

}  // namespace
