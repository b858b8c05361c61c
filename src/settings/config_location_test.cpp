/*
 * Checks the functions that turn environment values into the configuration file's place and the
 * state folder's. The values are passed in as arguments, so the results don't depend on the
 * machine running the tests. The XDG variants are driven by tables in which a null path means that
 * no place may come back; the Windows variants take a single value and are checked with direct
 * calls.
 */
#include "settings/config_location.h"

#include <gtest/gtest.h>

namespace {

using Value = std::optional<std::string>;

TEST(ConfigLocation, FollowsXdgConfigHomeElseTheHomeFolder) {
  struct Case {
    const char* what;
    Value xdg;
    Value home;
    const char* path;  // nullptr: no place
    const char* shown;
  };
  // A relative XDG value counts as unset: "conf" gives the same place as nullopt or "". A place
  // under the home is shown with "~", while |path| stays whole. "/home/anabel/c" begins with the
  // text "/home/ana" without being under that folder, so it must not be shortened.
  const Case cases[] = {
      {"XDG set", "/srv/conf", "/home/ana", "/srv/conf/visor-gcode/config",
       "/srv/conf/visor-gcode/config"},
      {"XDG under the home", "/home/ana/conf/", "/home/ana", "/home/ana/conf/visor-gcode/config",
       "~/conf/visor-gcode/config"},
      {"XDG unset", std::nullopt, "/home/ana", "/home/ana/.config/visor-gcode/config",
       "~/.config/visor-gcode/config"},
      {"XDG empty", "", "/home/ana/", "/home/ana/.config/visor-gcode/config",
       "~/.config/visor-gcode/config"},
      {"XDG relative", "conf", "/home/ana", "/home/ana/.config/visor-gcode/config",
       "~/.config/visor-gcode/config"},
      {"home is the root", std::nullopt, "/", "/.config/visor-gcode/config",
       "/.config/visor-gcode/config"},
      {"a home that is only a prefix", "/home/anabel/c", "/home/ana",
       "/home/anabel/c/visor-gcode/config", "/home/anabel/c/visor-gcode/config"},
      {"XDG set, no home", "/etc/xdg-user", std::nullopt, "/etc/xdg-user/visor-gcode/config",
       "/etc/xdg-user/visor-gcode/config"},
      {"neither", std::nullopt, std::nullopt, nullptr, nullptr},
      {"both empty", "", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<settings::ConfigPlace> place = settings::xdg_config_place(c.xdg, c.home);
    // Cases without a place end here, before |place| is dereferenced and a null pointer is
    // compared with a string.
    if (!c.path) {
      EXPECT_FALSE(place);
      continue;
    }
    ASSERT_TRUE(place);
    EXPECT_EQ(place->path, c.path);
    EXPECT_EQ(place->shown, c.shown);
  }
}

TEST(ConfigLocation, OnWindowsIsUnderAppData) {
  std::optional<settings::ConfigPlace> place =
      settings::appdata_config_place("C:\\Users\\Ana\\AppData\\Roaming\\");
  ASSERT_TRUE(place);
  // The backslash that ends the input must not be doubled where the folder is joined on.
  EXPECT_EQ(place->path, "C:\\Users\\Ana\\AppData\\Roaming\\visor-gcode\\config");
  EXPECT_EQ(place->shown, place->path);
  EXPECT_FALSE(settings::appdata_config_place(std::nullopt));
  EXPECT_FALSE(settings::appdata_config_place(""));
}

// The state folder shares the configuration's rules; what differs is its
// own variable and the fallback under the home.
TEST(ConfigLocation, StateFolderFollowsXdgStateHomeElseLocalState) {
  struct Case {
    const char* what;
    std::optional<std::string> xdg, home;
    const char* path;  // nullptr: none
  };
  // The slash ending "/srv/state/" must not be doubled, and a relative value falls back to the
  // home as an unset one does.
  const Case cases[] = {
      {"XDG set", "/srv/state/", "/home/ana", "/srv/state/visor-gcode"},
      {"XDG unset", std::nullopt, "/home/ana", "/home/ana/.local/state/visor-gcode"},
      {"XDG relative", "state", "/home/ana", "/home/ana/.local/state/visor-gcode"},
      {"neither", std::nullopt, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<settings::ConfigPlace> place = settings::xdg_state_folder(c.xdg, c.home);
    if (!c.path) {
      EXPECT_FALSE(place);
      continue;
    }
    ASSERT_TRUE(place);
    EXPECT_EQ(place->path, c.path);
  }
  std::optional<settings::ConfigPlace> windows =
      settings::localappdata_state_folder("C:\\Users\\Ana\\AppData\\Local\\");
  ASSERT_TRUE(windows);
  EXPECT_EQ(windows->path, "C:\\Users\\Ana\\AppData\\Local\\visor-gcode");
  EXPECT_FALSE(settings::localappdata_state_folder(""));
}

}  // namespace
