/*
 * Answers two questions from file metadata alone: which attributes statx reports for a path, and
 * whether the sticky bit bars this process from putting a new file in place of an old one.
 */
#include "platform/files/replace_checks_posix.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

FileAttributes attributes_of(const std::string& path) {
  FileAttributes attributes;
#ifdef STATX_ATTR_APPEND
  struct statx status;
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS, &status) != 0)
    return attributes;
  auto is_set = [&](unsigned long long attribute) {
    // A bit missing from the mask is one the file system does not report, so it counts as not set.
    return (status.stx_attributes_mask & attribute) != 0 &&
           (status.stx_attributes & attribute) != 0;
  };
  attributes.append_only = is_set(STATX_ATTR_APPEND);
  attributes.immutable = is_set(STATX_ATTR_IMMUTABLE);
#endif
#ifdef STATX_ATTR_MOUNT_ROOT
  attributes.mount_point = is_set(STATX_ATTR_MOUNT_ROOT);
#endif
  return attributes;
}

bool sticky_keeps_from_replacing(const struct stat& directory, const struct stat& file) {
  if ((directory.st_mode & S_ISVTX) == 0) return false;
  uid_t self = geteuid();
  // The superuser may; so may a process that owns either.
  return self != 0 && file.st_uid != self && directory.st_uid != self;
}

}  // namespace platform
