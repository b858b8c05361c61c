#include "settings/config_load.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/display_text.h"
#include "test_support.h"

namespace {

// What both systems tell apart when they open the file: a file read whole,
// a folder, nothing at the name or on its way.
TEST(ConfigLoad, ReadsAFileWholeAndTellsWhatElseItFound) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("config"), "[printer a]\r\nport = COM3\r\n");
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    const char* name;
    bool accepted;
    bool found;
    const char* says;
  };
  const Case cases[] = {
      {"config", true, true, ""},
      {"folder", false, false, "folder: ce n'est pas un fichier ordinaire"},
      {"absent", true, false, ""},
      {"absent-folder/config", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings::ConfigLoad load = settings::load_config_file({dir.file(c.name), c.name}, dir.path());
    EXPECT_EQ(platform::display_as_utf8(load.error), c.says);
    ASSERT_EQ(load.config.has_value(), c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(load.config->file_found, c.found);
    EXPECT_EQ(load.config->printers.size(), c.found ? 1u : 0u);
  }
}

}  // namespace
