#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_support {

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// For EXPECT_PRED_FORMAT2(same_bytes, actual, expected): a file's bytes
// or a long text, compared without printing either whole (a generated file
// is 60 MB): on a difference, both sizes and digests, the offset of the
// first differing byte and a short excerpt of each side there.
testing::AssertionResult same_bytes(const char* actual_expression,
                                    const char* expected_expression,
                                    const std::string& actual, const std::string& expected);

}  // namespace test_support

namespace test_support {

// Runs |command| with /bin/sh in |directory| and returns its exit status
// (128 + n when it was killed by signal n); its standard error is kept in
// |error_output| when given. The command runs in a subshell: its own
// `exit n` is its status.
int run_shell(const std::string& directory, const std::string& command,
              std::string* error_output = nullptr);

// Quotes |text| for the shell.
std::string shell_quote(const std::string& text);

std::vector<std::string> directory_entries(const std::string& directory);

}  // namespace test_support

namespace test_support {

// The figures of the known rodeza0.g (calibration 0, temperature 200,
// speed 230), read once from tests/known_file.txt, their one home.
struct KnownFile {
  std::string sha256;
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
};
const KnownFile& known_file();

}  // namespace test_support
