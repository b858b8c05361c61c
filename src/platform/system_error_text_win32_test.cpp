#include "platform/system_error_text.h"

#include <gtest/gtest.h>

#include "platform/display_text.h"

namespace platform {
namespace {

// The system's own sentence, marked as a name, without the full stop and
// line end that FormatMessageW gives it.
TEST(SystemErrorText, IsTheSystemsSentenceWithoutItsEnd) {
  constexpr int path_not_found = 3;  // ERROR_PATH_NOT_FOUND
  const std::string text = system_error_text(path_not_found);
  ASSERT_GT(text.size(), 2u);
  EXPECT_EQ(text.front(), '\x01') << text;
  EXPECT_EQ(text.back(), '\x02') << text;
  const std::string shown = display_as_utf8(text);
  EXPECT_EQ(shown.find_first_of("\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.back(), '.') << shown;
  EXPECT_NE(shown.back(), ' ') << shown;
  EXPECT_FALSE(shown.starts_with("erreur")) << shown;
}

}  // namespace
}  // namespace platform
