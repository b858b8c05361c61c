/*
 * Gathers writes in a 1 MiB buffer in front of a temporary file. open() starts a file, and
 * commit() or discard() ends it. A valid file_ or a non-empty temp_ marks what discard() still has
 * to clean up.
 */
#include "platform/output_file.h"

namespace platform {

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& target_path) {
  discard();
  target_ = target_path;
  failed_ = false;
  error_.clear();
  file_ = create_temporary_beside(target_path, temp_, error_);
  if (file_ == invalid_file) {
    failed_ = true;
    return false;
  }
  if (!buffer_) buffer_ = std::make_unique<char[]>(buffer_size);
  capacity_ = buffer_size;
  used_ = 0;
  return true;
}

bool OutputFile::write_slow(const char* bytes, std::size_t length) {
  if (failed_ || file_ == invalid_file) return false;
  // The buffered bytes came first, so they must reach the file before these do.
  if (!flush()) return false;
  if (length >= capacity_) {
    if (!write_all(file_, bytes, length, error_)) {
      failed_ = true;
      return false;
    }
    return true;
  }
  std::memcpy(buffer_.get(), bytes, length);
  used_ = length;
  return true;
}

bool OutputFile::flush() {
  if (used_ == 0) return true;
  std::size_t pending = used_;
  // Reset before the write: if it fails, capacity_ becomes 0, and a used_ left above it would make
  // the unsigned room in write() wrap to a huge number.
  used_ = 0;
  if (!write_all(file_, buffer_.get(), pending, error_)) {
    failed_ = true;
    capacity_ = 0;  // every later write takes the slow path and fails
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  if (file_ == invalid_file) return false;
  bool ok = !failed_ && flush();
  if (ok) {
    ok = sync_and_close(file_, error_);
  } else {
    close_quietly(file_);
  }
  // The handle is closed on both paths above, so the destructor's discard() must not close it
  // again.
  file_ = invalid_file;
  capacity_ = 0;
  if (ok) ok = replace_file(temp_, target_, error_);
  if (!ok) {
    remove_file(temp_);
    failed_ = true;
  }
  temp_.clear();
  return ok;
}

void OutputFile::discard() {
  if (file_ != invalid_file) {
    close_quietly(file_);
    file_ = invalid_file;
  }
  if (!temp_.empty()) {
    remove_file(temp_);
    temp_.clear();
  }
  capacity_ = 0;
  used_ = 0;
}

}  // namespace platform
