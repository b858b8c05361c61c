/*
 * Reads a small key file through one POSIX descriptor: open, check type and permissions, read up
 * to a limit, then hand the bytes over. Each failure sets the error and returns false with the
 * caller's bytes untouched, and each path past a successful open closes the descriptor.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error_text.h"
#include "text/latin1_literal.h"
#include "upload/file_refusals.h"
#include "upload/api_key.h"

namespace upload {

bool read_key_file(const std::string& path, std::string& bytes, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = platform::system_error_text(errno);
    return false;
  }
  // Asked of the file opened, not of the name: nothing can swap it between.
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    error = not_a_regular_file;
    return false;
  }
  if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    ::close(fd);
    error = "le groupe ou les autres utilisateurs peuvent lire ce fichier; il est refusé "
            "(chmod 600 "_latin1 + path + ")";
    return false;
  }
  // One byte more than allowed, so that a file over the limit shows itself without being read
  // whole.
  char buffer[largest_key_file + 1];
  std::size_t total = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer + total, sizeof buffer - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Before close(), which may change errno.
      error = platform::system_error_text(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    if (total == sizeof buffer) break;
  }
  ::close(fd);
  if (total > largest_key_file) {
    error = key_file_too_large;
    return false;
  }
  bytes.assign(buffer, total);
  return true;
}

}  // namespace upload
