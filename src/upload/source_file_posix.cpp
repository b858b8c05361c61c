/*
 * Serves a file to upload from a POSIX descriptor. open_source_file checks the descriptor it has
 * just opened, so the check, the size and the later reads concern the same file, then hands it to
 * a PosixSourceFile, whose destructor closes it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error_text.h"
#include "text/latin1_literal.h"
#include "upload/file_refusals.h"
#include "upload/file_body.h"

namespace upload {

namespace {

class PosixSourceFile final : public SourceFile {
 public:
  PosixSourceFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~PosixSourceFile() override { ::close(fd_); }
  std::uint64_t size() const override { return size_; }
  bool read(char* into, std::size_t most, std::size_t& got, std::string& error) override {
    for (;;) {
      ssize_t n = ::read(fd_, into, most);
      // Zero is a success too: it marks the end of the file, with |got| set to 0.
      if (n >= 0) {
        got = static_cast<std::size_t>(n);
        return true;
      }
      // A signal that interrupts the read before any byte came is no failure: the same read starts
      // again.
      if (errno == EINTR) continue;
      error = std::string("lecture impossible: ") + platform::system_error_text(errno);
      return false;
    }
  }

 private:
  int fd_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = platform::system_error_text(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = not_a_regular_file;
    return nullptr;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_unique<PosixSourceFile>(fd, static_cast<std::uint64_t>(status.st_size));
}

}  // namespace upload
