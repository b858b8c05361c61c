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
  // The wording of the GNU tools' French translation, word for word.
  EXPECT_NE(text.find("\nCeci est un logiciel libre. Vous êtes libre de le modifier et de le "
                      "redistribuer.\nCe logiciel n'est accompagné d'ABSOLUMENT AUCUNE GARANTIE, "
                      "dans les limites\npermises par la loi.\n"_latin1),
            std::string::npos)
      << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

}  // namespace
}  // namespace front
