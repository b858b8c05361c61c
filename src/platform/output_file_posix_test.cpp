#include "platform/output_file.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/stop_signals.h"
#include "test_support.h"

namespace platform {
namespace {

using test_support::directory_entries;
using test_support::read_file;
using test_support::TempDir;

TEST(OutputFile, NewFileGetsTheUsualPermissions) {
  test_support::TempDir dir;
  OutputFile file;
  ASSERT_TRUE(file.open(dir.file("out.g")));
  ASSERT_TRUE(file.commit());
  std::string error;
  EXPECT_EQ(test_support::run_shell(dir.path(), "umask 022; test \"$(stat -c %a out.g)\" != 600",
                                    &error), 0);
}

// Where the file system has no unnamed temporary files.
class NamedTemporary : public testing::Test {
 protected:
  NamedTemporary() { use_unnamed_temporaries(false); }
  ~NamedTemporary() override { use_unnamed_temporaries(true); }

  // A run killed outright after writing part of the file.
  void killed_run(const std::string& target) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      OutputFile half;
      if (half.open(target) && half.write("G90\n", 4)) raise(SIGKILL);
      _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  TempDir dir;
};

TEST_F(NamedTemporary, ALaterRunRemovesWhatAKilledOneLeftButNotALiveOne) {
  std::string target = dir.file("rodeza0.g");
  test_support::write_file(target, "previous");
  killed_run(target);
  ASSERT_EQ(directory_entries(dir.path()).size(), 2u);  // the file and a stale one

  OutputFile live;
  ASSERT_TRUE(live.open(target)) << live.error();
  // The stale one is gone; this run's own is there.
  std::vector<std::string> entries = directory_entries(dir.path());
  ASSERT_EQ(entries.size(), 2u);
  std::string own = entries[0] == "rodeza0.g" ? entries[1] : entries[0];

  // Another run at the same time leaves the live one alone.
  OutputFile other;
  ASSERT_TRUE(other.open(target));
  EXPECT_EQ(directory_entries(dir.path()).size(), 3u);
  other.discard();
  ASSERT_TRUE(live.write("G28\n", 4));
  ASSERT_TRUE(live.commit()) << live.error();
  EXPECT_EQ(read_file(target), "G28\n");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST_F(NamedTemporary, TheTemporaryNameFitsBesideTheLongestName) {
  // 255 bytes, the usual limit, with a two-byte letter where the cut falls.
  std::string name = std::string(242, 'v') + "\xC3\xA9" + std::string(9, 'v') + ".g";
  ASSERT_EQ(name.size(), 255u);
  std::string target = dir.file(name);
  test_support::write_file(target, "previous");
  OutputFile file;
  ASSERT_TRUE(file.open(target)) << file.error();
  for (const std::string& entry : directory_entries(dir.path())) {
    EXPECT_LE(entry.size(), 255u);
    // Never cut inside the letter: some file systems refuse broken UTF-8.
    if (entry != name) {
      EXPECT_EQ(entry.find("\xC3"), std::string::npos) << entry;
    }
  }
  ASSERT_TRUE(file.write("G90\n", 4));
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(read_file(target), "G90\n");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{name});
}

TEST(OutputFile, AStopBeforeTheFileIsInPlaceCancelsIt) {
  // In a child: the stop request cannot be taken back in this process.
  TempDir dir;
  std::string target = dir.file("rodeza0.g");
  test_support::write_file(target, "previous");
  EXPECT_EXIT(
      {
        install_stop_signals();
        OutputFile file;
        bool ok = file.open(target) && file.write("G90\n", 4);
        raise(SIGTERM);  // during the final flush, as far as the file can tell
        ok = ok && !file.commit() && file.cancelled();
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(target), "previous");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

}  // namespace
}  // namespace platform
