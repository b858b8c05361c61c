/*
 * Runs the loader on real files in a temporary folder, for what depends on POSIX modes, owners and
 * file kinds. Each refusal is checked by a part of its message as well as by the absent config, so
 * that a file refused for the wrong reason fails the test.
 */
#include "settings/config_load.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/display_text.h"
#include "settings/config_parser.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The loader's messages are ISO-8859-1; in UTF-8 they can be compared with the accented texts
// below and printed on failure.
std::string readable(const std::string& message) { return platform::display_as_utf8(message); }

const char* const one_printer = "[printer atelier]\nport = /dev/ttyUSB0\n";

TEST(ConfigLoad, AMissingFileIsAnEmptyConfiguration) {
  test_support::TempDir dir;
  // Neither the file nor its folder is created here.
  settings::ConfigPlace place{dir.file("visor-gcode/config"), "~/visor-gcode/config"};
  settings::ConfigLoad load = settings::load_config_file(place, dir.path());
  ASSERT_TRUE(load.config) << readable(load.error);
  EXPECT_FALSE(load.config->file_found);
  EXPECT_EQ(load.config->shown_file, "~/visor-gcode/config");
  EXPECT_TRUE(load.config->printers.empty());
}

TEST(ConfigLoad, RefusesAFileOthersMayWrite) {
  test_support::TempDir dir;
  const std::string path = dir.file("config");
  test_support::write_file(path, one_printer);
  settings::ConfigPlace place{path, "~/config"};
  struct Case {
    fs::perms mode;
    const char* refusal;  // nullptr: read
  };
  using p = fs::perms;
  // Reading by others is accepted (0644); a write bit for the group (0620) or for others (0602) is
  // enough to refuse.
  const Case cases[] = {
      {p::owner_read | p::owner_write, nullptr},
      {p::owner_read | p::owner_write | p::group_read | p::others_read, nullptr},
      {p::owner_read, nullptr},
      {p::owner_read | p::owner_write | p::group_write,
       "~/config: le groupe ou les autres utilisateurs peuvent modifier ce fichier"},
      {p::owner_read | p::owner_write | p::others_write, "(chmod go-w "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The content stays the same through the loop, so only the mode can change the result.
    fs::permissions(path, c.mode);
    settings::ConfigLoad load = settings::load_config_file(place, dir.path());
    if (!c.refusal) {
      // Stops here when the config is absent, since the next line dereferences it.
      ASSERT_TRUE(load.config) << readable(load.error);
      EXPECT_EQ(load.config->printers.size(), 1u);
      continue;
    }
    EXPECT_FALSE(load.config);
    EXPECT_NE(readable(load.error).find(c.refusal), std::string::npos) << readable(load.error);
  }
}

TEST(ConfigLoad, RefusesAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  test_support::TempDir dir;
  const std::string path = dir.file("config");
  test_support::write_file(path, one_printer);
  // With mode 0600 the write bits give no ground for refusal, which leaves the owner as the only
  // one.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  settings::ConfigPlace place{path, path};
  // Root's own file is taken.
  EXPECT_TRUE(settings::load_config_file(place, dir.path()).config);
  // A numeric id needs no account of that number. Root can still open the file, so the refusal
  // comes from the ownership check and not from a failed open.
  ASSERT_EQ(test_support::run_shell(dir.path(), "chown 65534 config"), 0);
  settings::ConfigLoad load = settings::load_config_file(place, dir.path());
  EXPECT_FALSE(load.config);
  EXPECT_NE(readable(load.error).find("appartient à un autre utilisateur"), std::string::npos)
      << readable(load.error);
}

TEST(ConfigLoad, RefusesWhatIsNotASmallRegularFile) {
  test_support::TempDir dir;
  fs::create_directory(dir.file("folder"));
  // One byte over the limit, the smallest size that is refused.
  test_support::write_file(dir.file("big"), std::string(settings::largest_config_bytes + 1, '#'));
  test_support::write_file(dir.file("bad"), "[printer atelier]\nprot = auto\n");
  // The chmod removes a group write bit that a loose umask would leave: the rights are checked
  // first and would hide the size and the unknown key. Nothing writes to the pipe, so the loader
  // must reach its kind check without waiting for a writer, or the test hangs.
  ASSERT_EQ(test_support::run_shell(dir.path(), "mkfifo pipe && chmod 600 big bad"), 0);
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"folder", "folder: ce n'est pas un fichier ordinaire"},
      {"pipe", "pipe: ce n'est pas un fichier ordinaire"},
      {"big", "big: trop gros pour un fichier de configuration (plus de 64 Kio)"},
      {"bad", "bad, ligne 2: clé \"prot\" inconnue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings::ConfigLoad load =
        settings::load_config_file({dir.file(c.name), c.name}, dir.path());
    EXPECT_FALSE(load.config);
    EXPECT_NE(readable(load.error).find(c.says), std::string::npos) << readable(load.error);
  }
}

}  // namespace
