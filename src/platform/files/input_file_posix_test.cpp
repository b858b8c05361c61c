/*
 * Checks InputFile against real files, a symbolic link and a named pipe made in a temporary
 * directory, with a new InputFile for each open. The cases cover an open that must not wait, a
 * link refused as the last part of the path, and the read permission reported from the mode bits.
 */
#include "platform/files/input_file.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace platform {
namespace {

TEST(InputFile, APipeWithoutAWriterOpensAtOnceAndEnds) {
  test_support::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  // An open that waited for a writer would never come back from here.
  InputFile file;
  std::string reason;
  ASSERT_TRUE(file.open(dir.file("pipe"), {}, reason)) << reason;
  EXPECT_EQ(file.facts().kind, FileKind::fifo);
  char byte;
  // Starts at 1, so the 0 expected below must come from read().
  std::size_t got = 1;
  EXPECT_TRUE(file.read(&byte, 1, got, reason)) << reason;
  EXPECT_EQ(got, 0u);
  // A pipe has no position to go back to, so lseek fails.
  EXPECT_FALSE(file.rewind(reason));
}

TEST(InputFile, ALinkIsFollowedUnlessTheCallerRefusesIt) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("target"), "abc");
  ASSERT_EQ(::symlink("target", dir.file("link").c_str()), 0);
  struct Case {
    const char* name;
    bool follow_last_link;
    bool opens;
  } const cases[] = {
      {"target", false, true},
      {"link", true, true},
      {"link", false, false},
  };
  for (const Case& c : cases) {
    InputFile file;
    std::string reason;
    InputFileRules rules;
    rules.follow_last_link = c.follow_last_link;
    EXPECT_EQ(file.open(dir.file(c.name), rules, reason), c.opens)
        << c.name << " " << c.follow_last_link << ": " << reason;
    // 3 is the length of "abc": through the link too, the size is the target's own.
    if (c.opens) EXPECT_EQ(file.facts().size_bytes, 3u) << c.name;
    else EXPECT_FALSE(reason.empty()) << c.name;
  }
}

TEST(InputFile, SaysWhetherTheGroupOrOthersMayRead) {
  test_support::TempDir dir;
  // 0640 & 0044 leaves 0040, so the group may read; 0620 lets the group write only, and 0620 &
  // 0044 is 0.
  for (const auto& [mode, readable] : {std::pair{0600, false}, std::pair{0640, true},
                                       std::pair{0604, true}, std::pair{0620, false}}) {
    test_support::write_file(dir.file("key"), "k");
    ASSERT_EQ(::chmod(dir.file("key").c_str(), static_cast<mode_t>(mode)), 0);
    InputFile file;
    std::string reason;
    ASSERT_TRUE(file.open(dir.file("key"), {}, reason)) << reason;
    EXPECT_EQ(file.facts().group_or_others_may_read, std::optional<bool>(readable)) << mode;
  }
}

}  // namespace
}  // namespace platform
