#include "platform/files/temporary_file_posix.h"

#include "platform/files/temporary_name.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::temporary_file {

namespace {

using temporary_name::program_part;
using temporary_name::random_length;
using temporary_name::suffix;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A write-only temporary (it took the mode of a write-only target) cannot be
// opened for reading by its owner; either way the open only serves the lock.
int open_for_lock(int directory, const std::string& name) {
  constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = openat(directory, name.c_str(), O_RDONLY | flags);
  if (fd < 0 && errno == EACCES) fd = openat(directory, name.c_str(), O_WRONLY | flags);
  return fd;
}

// What a run of this user leaves: a regular file of its own that no other
// name shares (a hard link would take a user's file with it).
bool could_be_ours(const struct stat& status, uid_t self) {
  return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == self;
}

// Whether any process holds a record lock on the file, of either kind: a
// run keeps its flock, but another program may lock the file its own way.
bool unlocked(int fd) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK) return false;
#ifdef F_OFD_GETLK
  probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return errno == EINVAL;  // a system without them
  if (probe.l_type != F_UNLCK) return false;
#endif
  return true;
}

// False only when the file system keeps attributes and this file lacks ours.
// One that cannot be read (no read right) is left to the name and the lock.
bool may_be_ours(int fd) {
  char value;
  if (fgetxattr(fd, mark_attribute, &value, sizeof value) >= 0) return true;
  return errno != ENODATA;
}

}  // namespace

bool still_named(int directory, const std::string& name, int fd) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
         fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(opened, named);
}

std::string prefix_for(const std::string& name, long name_max) {
  // The stem of the target's name is cut to leave room for the rest within
  // the limit, never inside a UTF-8 character (a memory card's file system
  // refuses broken names).
  std::size_t room = static_cast<std::size_t>(name_max > 0 ? name_max : 255);
  std::size_t extra = temporary_name::added_length;
  std::size_t stem = name.size();
  if (stem + extra > room) {
    stem = room > extra ? room - extra : 0;
    while (stem > 0 && (static_cast<unsigned char>(name[stem]) & 0xC0) == 0x80) --stem;
  }
  std::string prefix(1, '.');
  prefix.append(name, 0, stem);
  prefix += '.';
  prefix += program_part;
  return prefix;
}

bool has_our_form(const std::string& entry, const std::string& prefix) {
  const std::size_t suffix_length = sizeof suffix - 1;
  if (entry.size() != prefix.size() + random_length + suffix_length) return false;
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  if (entry.compare(prefix.size() + random_length, suffix_length, suffix) != 0) return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + random_length; ++i)
    if (!temporary_name::is_letter_or_digit(entry[i])) return false;
  return true;
}

std::string random_name(const std::string& prefix) {
  return prefix + temporary_name::random_part() + suffix;
}

void mark(int fd) { (void)fsetxattr(fd, mark_attribute, "1", 1, 0); }

void unmark(int fd) { (void)fremovexattr(fd, mark_attribute); }

void remove_stale(int directory, const std::string& prefix) {
  int listing_fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = fdopendir(listing_fd);
  if (!listing) {
    close(listing_fd);
    return;
  }
  const uid_t self = geteuid();
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (!has_our_form(name, prefix)) continue;
    // Looked at before it is opened: opening a FIFO releases its writer,
    // opening a device may reset what is behind it.
    struct stat named;
    if (fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !could_be_ours(named, self))
      continue;
    int fd = open_for_lock(directory, name);
    if (fd < 0) continue;
    // The same file once open, not one put in its place meanwhile.
    struct stat opened;
    if (fstat(fd, &opened) == 0 && same_file(opened, named) && could_be_ours(opened, self) &&
        may_be_ours(fd) && flock(fd, LOCK_EX | LOCK_NB) == 0 && unlocked(fd) &&
        still_named(directory, name, fd)) {
      unlinkat(directory, name.c_str(), 0);
    }
    close(fd);
  }
  closedir(listing);
}

}  // namespace platform::temporary_file
