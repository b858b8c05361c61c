#include "platform/files/output_file.h"

#include "platform/stop_signals.h"

namespace platform {

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& target_path, TargetKindAccepted accepted,
                      const std::string& sysfs_root) {
  discard();
  failure_ = {};
  path_ = target_path;
  return opened(target_.open(target_path, failure_, accepted, sysfs_root));
}

bool OutputFile::open_standard_output() {
  discard();
  failure_ = {};
  path_.clear();
  return opened(target_.open_standard_output(failure_));
}

bool OutputFile::opened(bool ok) {
  failed_ = !ok;
  cancelled_ = false;
  opened_ = ok;
  in_place_ = ok && target_.writes_in_place();
  replaces_ = ok && target_.replaces();
  delivered_ = 0;
  if (!ok) return false;
  if (!buffer_) buffer_ = std::make_unique<char[]>(buffer_size);
  capacity_ = buffer_size;
  used_ = 0;
  return true;
}

bool OutputFile::write_slow(const char* bytes, std::size_t length) {
  if (failed_ || !target_.is_open()) return false;
  if (!flush()) return false;
  if (length >= capacity_) {
    bool written = target_.write(bytes, length, failure_);
    delivered_ = target_.bytes_delivered();
    if (!written) {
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
  used_ = 0;
  bool written = target_.write(buffer_.get(), pending, failure_);
  delivered_ = target_.bytes_delivered();
  if (!written) {
    failed_ = true;
    capacity_ = 0;  // every later write takes the slow path and fails
    return false;
  }
  return true;
}

bool OutputFile::commit() {
  if (!target_.is_open()) return false;
  capacity_ = 0;
  // The last moment a stop can still keep the previous file: for a stream
  // before its last bytes go out, else after the long flush to the disk,
  // just before the rename.
  bool ok = !failed_;
  if (ok && in_place_) cancelled_ = stop_signal() != 0;
  ok = ok && !cancelled_ && flush() && target_.finish(failure_);
  if (ok && !in_place_) cancelled_ = stop_signal() != 0;
  ok = ok && !cancelled_ && target_.put_in_place(failure_);
  if (!ok) {
    target_.discard();
    failed_ = true;
  }
  return ok;
}

TargetLeft OutputFile::left() const {
  if (in_place_) return delivered_ == 0 ? TargetLeft::got_nothing : TargetLeft::got_part;
  if (opened_) return replaces_ ? TargetLeft::unchanged : TargetLeft::not_created;
  // Never opened, as when a stop ends the wait for a pipe's reader.
  return path_.empty() ? TargetLeft::got_nothing : target_left_unopened(path_);
}

TargetLeft target_left_unopened(const std::string& path) {
  if (names_a_stream(path)) return TargetLeft::got_nothing;
  return names_nothing(path) ? TargetLeft::not_created : TargetLeft::unchanged;
}

void OutputFile::discard() {
  target_.discard();
  capacity_ = 0;
  used_ = 0;
}

}  // namespace platform
