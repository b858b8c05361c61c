#include "platform/files/input_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace platform {
namespace {

// Reads |file| to its end in reads of |block_bytes|.
std::string read_all(InputFile& file, std::size_t block_bytes, std::string& reason) {
  std::string bytes;
  std::string block(block_bytes, '\0');
  for (;;) {
    std::size_t got = 0;
    if (!file.read(block.data(), block.size(), got, reason)) return bytes;
    if (got == 0) return bytes;
    bytes.append(block, 0, got);
  }
}

std::size_t first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST(InputFile, OpensWhatExistsAndSaysWhatItIs) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("three"), "abc");
  test_support::write_file(dir.file("empty"), "");
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    const char* name;
    bool opens;
    FileKind kind;
    std::uint64_t size_bytes;
  } const cases[] = {
      {"three", true, FileKind::regular, 3},
      {"empty", true, FileKind::regular, 0},
      {"folder", true, FileKind::directory, 0},
      {"missing", false, FileKind::other, 0},
  };
  for (const Case& c : cases) {
    InputFile file;
    std::string reason;
    ASSERT_EQ(file.open(dir.file(c.name), {}, reason), c.opens) << c.name << ": " << reason;
    EXPECT_EQ(file.is_open(), c.opens) << c.name;
    if (!c.opens) {
      EXPECT_FALSE(reason.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(file.facts().kind, c.kind) << c.name;
    EXPECT_EQ(file.facts().size_bytes, c.size_bytes) << c.name;
  }
}

TEST(InputFile, ReadsInBlocksToTheEndAndAgainAfterARewind) {
  test_support::TempDir dir;
  constexpr std::size_t block_bytes = 4096;
  std::string written;
  for (std::size_t i = 0; written.size() < 3 * block_bytes + 5; ++i)
    written += static_cast<char>('a' + i % 23);
  test_support::write_file(dir.file("x"), written);
  InputFile file;
  std::string reason;
  ASSERT_TRUE(file.open(dir.file("x"), {}, reason)) << reason;
  EXPECT_EQ(file.facts().size_bytes, written.size());
  for (const char* pass : {"first", "after rewind"}) {
    std::string reason_of_read;
    std::string read = read_all(file, block_bytes, reason_of_read);
    EXPECT_EQ(reason_of_read, "") << pass;
    ASSERT_EQ(read.size(), written.size()) << pass;
    EXPECT_EQ(first_difference(read, written), written.size()) << pass;
    ASSERT_TRUE(file.rewind(reason)) << reason;
  }
}

TEST(InputFile, AReadOfAFolderFailsWithTheSystemsReason) {
  test_support::TempDir dir;
  InputFile file;
  std::string reason;
  ASSERT_TRUE(file.open(dir.path(), {}, reason)) << reason;
  char byte;
  std::size_t got = 0;
  EXPECT_FALSE(file.read(&byte, 1, got, reason));
  EXPECT_FALSE(reason.empty());
}

}  // namespace
}  // namespace platform
