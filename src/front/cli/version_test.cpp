#include "front/cli/version.h"

#include "text/latin1_literal.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace front {
namespace {

// The GNU form: name and version, copyright, licence, no warranty.
TEST(Version, TextHasTheGnuFormInFrench) {
  const std::string text = version_text();
  EXPECT_TRUE(text.starts_with(std::string("visor-gcode ") + program_version + "\n")) << text;
  EXPECT_NE(text.find("\nCopyright \xA9 20"), std::string::npos) << text;
  EXPECT_NE(text.find("\nLicence GPLv3+ : GNU GPL version 3 ou ultérieure"_latin1), std::string::npos);
  EXPECT_NE(text.find("\nIl n'y a AUCUNE GARANTIE"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

}  // namespace
}  // namespace front
