#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace platform {

// The print file, written so that nobody ever sees it incomplete: the bytes
// go to a temporary file beside the target and replace the target only when
// every byte has been written and the file closed without error. A run that
// fails or is stopped leaves the previous target untouched.
class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // discards a file that was not committed

  // Creates the temporary file next to |target_path|. On failure returns
  // false and error() says why.
  bool open(const std::string& target_path);
  // Buffered; false once any write has failed.
  bool write(const char* bytes, std::size_t length) {
    if (length <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes, length);
      used_ += length;
      return true;
    }
    return write_slow(bytes, length);
  }
  // Flushes, closes and renames over the target. False on any failure, in
  // which case the temporary file is already removed.
  bool commit();
  // Removes the temporary file; the target is left as it was.
  void discard();

  const std::string& error() const { return error_; }
  const std::string& target_path() const { return target_; }
  const std::string& temporary_path() const { return temp_; }

  static constexpr std::size_t buffer_size = 1 << 20;

 private:
  bool write_slow(const char* bytes, std::size_t length);
  bool flush();

  std::string target_;
  std::string temp_;
  std::string error_;
  FileHandle file_ = invalid_file;
  bool failed_ = false;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;  // 0 until open, so writes before it fail
  std::unique_ptr<char[]> buffer_;
};

}  // namespace platform
