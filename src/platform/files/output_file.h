#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/files/file_system.h"

namespace platform {

// The print file, written so that nobody ever sees it incomplete: the bytes
// go to a temporary file beside the target and replace the target only when
// every byte has been written and made durable. A run that fails or is
// stopped leaves the previous target untouched. A pipe, a device or standard
// output is fed in place instead (see TargetFile).
class OutputFile {
 public:
  OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // discards a file that was not committed

  // Prepares |target_path| for writing, unless |accepted| refuses its kind
  // (see TargetFile::open). On failure returns false and failure() says why.
  bool open(const std::string& target_path, TargetKindAccepted accepted = any_target_kind,
            const std::string& sysfs_root = "/sys");
  bool open_standard_output();
  // Buffered; false once any write has failed.
  bool write(const char* bytes, std::size_t length) {
    if (length <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes, length);
      used_ += length;
      return true;
    }
    return write_slow(bytes, length);
  }
  // Flushes and puts the file in place, unless a stop was requested before
  // that: then cancelled() is true. False on any failure, in which case the
  // temporary file is already removed.
  bool commit();
  // Removes the temporary file; the target is left as it was.
  void discard();

  const TargetFailure& failure() const { return failure_; }
  bool cancelled() const { return cancelled_; }
  // A stream has no previous file to keep: what was written is gone.
  bool writes_in_place() const { return in_place_; }
  // The device written to ("NUL", "/dev/lp0"), empty for anything else.
  const std::string& device() const { return target_.device(); }
  // What the target holds after a run that did not commit, or one whose
  // open failed: then the target as it stands.
  TargetLeft left() const;

  static constexpr std::size_t buffer_size = 1 << 20;

 private:
  bool opened(bool ok);
  bool write_slow(const char* bytes, std::size_t length);
  bool flush();

  TargetFile target_;
  TargetFailure failure_;
  std::string path_;  // empty for standard output
  bool opened_ = false;
  bool replaces_ = false;
  std::uint64_t delivered_ = 0;
  bool failed_ = false;
  bool cancelled_ = false;
  bool in_place_ = false;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;  // 0 until open, so writes before it fail
  std::unique_ptr<char[]> buffer_;
};

// What a run that never opened |path| leaves there: the target as it stands.
TargetLeft target_left_unopened(const std::string& path);

}  // namespace platform
