/*
 * Reads a file through a POSIX descriptor. open() first closes what the object held, takes kind,
 * size and mode bits from fstat on the new descriptor and stores that descriptor last, so an
 * attempt that fails leaves the object closed. read() and rewind() work on the stored descriptor
 * and turn errno into the caller's reason.
 */
#include "platform/files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error_text.h"

namespace platform {

struct InputFile::State {
  int fd = -1;
};

namespace {

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::regular;
  if (S_ISDIR(mode)) return FileKind::directory;
  if (S_ISFIFO(mode)) return FileKind::fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::device;
  return FileKind::other;
}

}  // namespace

InputFile::InputFile() : state_(std::make_unique<State>()) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&& other) noexcept {
  // The file this one had closes with |other|.
  std::swap(state_, other.state_);
  std::swap(facts_, other.facts_);
  return *this;
}
InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path, const InputFileRules& rules, std::string& reason) {
  close();
  // Without O_NONBLOCK, a pipe without a writer or a port without carrier
  // would hold the open; the kind is only known once open.
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (!rules.follow_last_link) flags |= O_NOFOLLOW;
  int fd = ::open(path.c_str(), flags);
  // Worked out before system_error_text runs, which may change errno. A link refused through
  // O_NOFOLLOW fails with ELOOP, so it does not count as missing.
  missing_ = fd < 0 && errno == ENOENT;
  if (fd < 0) {
    reason = system_error_text(errno);
    return false;
  }
  // O_NONBLOCK served the open only: reads wait as the kind does.
  struct stat status {};
  // F_SETFL with 0 clears O_NONBLOCK. It cannot change the access mode, and close-on-exec belongs
  // to the descriptor, so both stay as opened.
  if (::fstat(fd, &status) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    reason = system_error_text(errno);
    ::close(fd);
    return false;
  }
  facts_ = InputFileFacts{};
  facts_.kind = kind_of(status.st_mode);
  if (facts_.kind == FileKind::regular) {
    facts_.size_bytes = static_cast<std::uint64_t>(status.st_size);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  facts_.group_or_others_may_read = (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
  facts_.writers = FileWriters{.owned_by_caller = status.st_uid == ::geteuid(),
                               .owned_by_root = status.st_uid == 0,
                               .group_may_write = (status.st_mode & S_IWGRP) != 0,
                               .others_may_write = (status.st_mode & S_IWOTH) != 0};
  state_->fd = fd;
  return true;
}

// A moved-from object has no state, so the pointer is tested first.
bool InputFile::is_open() const { return state_ && state_->fd >= 0; }

const InputFileFacts& InputFile::facts() const { return facts_; }

bool InputFile::read(char* into, std::size_t most, std::size_t& got, std::string& reason) {
  got = 0;
  for (;;) {
    ssize_t n = ::read(state_->fd, into, most);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    // A signal that came before any byte was read is no failure: the read starts again.
    if (errno == EINTR) continue;
    reason = system_error_text(errno);
    return false;
  }
}

bool InputFile::rewind(std::string& reason) {
  if (::lseek(state_->fd, 0, SEEK_SET) == 0) return true;
  reason = system_error_text(errno);
  return false;
}

void InputFile::close() {
  if (is_open()) {
    ::close(state_->fd);
    // With -1 a second close() does nothing; the system may already have given the old number to
    // another file.
    state_->fd = -1;
  }
}

}  // namespace platform
