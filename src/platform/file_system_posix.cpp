#include "platform/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string reason(int code) { return std::strerror(code); }

std::string directory_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

FileHandle create_temporary_beside(const std::string& target,
                                   std::string& temp_path, std::string& error) {
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    error = target + " est un r\xE9pertoire";
    return invalid_file;
  }
  // A hidden name that no slicer lists as a print file.
  std::string pattern = directory_of(target) + "/." + name_of(target) + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cr\xE9" "ation impossible dans " + directory_of(target) + ": " +
            reason(errno);
    return invalid_file;
  }
  // mkstemp makes the file private; the print file gets the usual rights.
  fchmod(fd, 0666 & ~current_umask());
  temp_path = pattern;
  return fd;
}

bool write_all(FileHandle file, const char* bytes, std::size_t length,
               std::string& error) {
  int fd = static_cast<int>(file);
  while (length > 0) {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = "\xE9" "criture impossible: " + reason(errno);
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool sync_and_close(FileHandle file, std::string& error) {
  int fd = static_cast<int>(file);
  bool ok = true;
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = "\xE9" "criture impossible: " + reason(errno);
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error = "\xE9" "criture impossible: " + reason(errno);
    ok = false;
  }
  return ok;
}

void close_quietly(FileHandle file) { close(static_cast<int>(file)); }

bool replace_file(const std::string& source, const std::string& target,
                  std::string& error) {
  if (std::rename(source.c_str(), target.c_str()) != 0) {
    error = "remplacement de " + target + " impossible: " + reason(errno);
    return false;
  }
  return true;
}

void remove_file(const std::string& path) { unlink(path.c_str()); }

}  // namespace platform
