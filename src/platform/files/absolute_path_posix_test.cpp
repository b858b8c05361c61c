/*
 * Checks absolute_path against the folder the test itself runs in, so the expected values hold
 * wherever it is started.
 */
#include "platform/files/absolute_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(AbsolutePath, PutsTheCurrentFolderBeforeARelativePath) {
  const std::string here = std::filesystem::current_path().string();
  // The root already ends in its slash; adding another would make the expected name
  // "//part.gcode".
  const std::string base = here == "/" ? "/" : here + "/";
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {"/srv/part.gcode", "/srv/part.gcode"},
      {"part.gcode", base + "part.gcode"},
      {"./parts/a b.g", base + "parts/a b.g"},
      {"../x.g", base + "../x.g"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::absolute_path(c.path), c.expected) << c.path;
}

}  // namespace
