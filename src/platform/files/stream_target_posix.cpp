/*
 * Sorts targets by metadata alone: stat follows a link to its end, while lstat counts a dangling
 * link as something.
 */
#include <cerrno>
#include <sys/stat.h>

#include "platform/files/file_system.h"

namespace platform {

bool names_a_stream(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

bool names_nothing(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace platform
