#pragma once

#include <string>
#include <vector>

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

}  // namespace test_support

namespace test_support {

// Runs |command| with /bin/sh in |directory| and returns its exit status
// (128 + n when it was killed by signal n); its standard error is kept in
// |error_output| when given.
int run_shell(const std::string& directory, const std::string& command,
              std::string* error_output = nullptr);

// Quotes |text| for the shell.
std::string shell_quote(const std::string& text);

std::vector<std::string> directory_entries(const std::string& directory);

}  // namespace test_support
