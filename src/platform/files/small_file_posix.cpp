/*
 * Writes the new content to a sibling file and renames it over the path, and creates chains of
 * folders. A failing call leaves its reason in errno, which failed() turns into text; cleanup in
 * between could overwrite it, so errno is saved before and put back after.
 */
#include "platform/files/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error_text.h"

namespace platform {

namespace {

bool failed(std::string& reason) {
  reason = system_error_text(errno);
  return false;
}

bool write_all(int fd, std::string_view content) {
  // One write may take fewer bytes than asked, so the view shrinks by what was taken until it is
  // empty.
  while (!content.empty()) {
    ssize_t wrote = ::write(fd, content.data(), content.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

std::string folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/config" gives "/", "a/b" gives "a".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool replace_small_file(const std::string& path, std::string_view content, bool durable,
                        std::string& reason) {
  const std::string fresh = path + ".new";
  // O_TRUNC empties what a crashed run left; O_NOFOLLOW makes the open fail on a symbolic link
  // instead of writing through it.
  int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return failed(reason);
  bool written = write_all(fd, content) && (!durable || ::fsync(fd) == 0);
  int saved = errno;
  // An error from close counts only if nothing failed before, so the first reason is the one
  // reported.
  if (::close(fd) != 0 && written) {
    written = false;
    saved = errno;
  }
  if (!written) {
    ::unlink(fresh.c_str());
    errno = saved;
    return failed(reason);
  }
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    saved = errno;
    ::unlink(fresh.c_str());
    errno = saved;
    return failed(reason);
  }
  if (!durable) return true;
  // The new name lives in the folder: synced too, or a power loss may
  // bring the old name back.
  int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // From here on false means that durability is not assured: the path already has the new content.
  if (folder < 0) return failed(reason);
  bool synced = ::fsync(folder) == 0;
  saved = errno;
  ::close(folder);
  errno = saved;
  return synced || failed(reason);
}

bool make_folders(const std::string& folder, std::string& reason) {
  // Starting at 1 skips a leading slash: "/a/b" creates "/a", then "/a/b".
  for (std::size_t end = 1; end <= folder.size(); ++end) {
    if (end != folder.size() && folder[end] != '/') continue;
    std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return failed(reason);
  }
  // EEXIST also comes for a plain file, so the whole path is checked to be a folder.
  struct stat facts {};
  if (::stat(folder.c_str(), &facts) != 0) return failed(reason);
  if (!S_ISDIR(facts.st_mode)) {
    errno = ENOTDIR;
    return failed(reason);
  }
  return true;
}

std::string path_in_folder(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

}  // namespace platform
