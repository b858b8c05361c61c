#include "platform/files/small_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system_error_text.h"

namespace platform {

SmallFileReading read_small_file(const std::string& path, std::size_t largest_bytes) {
  SmallFileReading reading;
  // Not blocking: a pipe at that name must not hang the program.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) {
      reading.status = SmallFileReading::Status::missing;
    } else {
      reading.reason = system_error_text(errno);
    }
    return reading;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    reading.reason = system_error_text(errno);
    ::close(fd);
    return reading;
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    reading.status = SmallFileReading::Status::not_regular;
    return reading;
  }
  reading.rights_known = true;
  reading.owned_by_caller = status.st_uid == ::geteuid();
  reading.owned_by_root = status.st_uid == 0;
  reading.group_may_write = (status.st_mode & S_IWGRP) != 0;
  reading.others_may_write = (status.st_mode & S_IWOTH) != 0;
  std::string bytes(largest_bytes + 1, '\0');
  std::size_t total = 0;
  while (total < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reading.reason = system_error_text(errno);
      ::close(fd);
      return reading;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (total > largest_bytes) {
    reading.status = SmallFileReading::Status::too_large;
    return reading;
  }
  bytes.resize(total);
  reading.bytes = std::move(bytes);
  reading.status = SmallFileReading::Status::read;
  return reading;
}

}  // namespace platform
