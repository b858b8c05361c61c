#include "platform/files/protected_links_posix.h"

#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::deque<std::string> components_of(const std::string& path) {
  std::deque<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// |directory| holds a link owned by |link_owner| that this process may not
// follow.
bool keeps_link_from_us(const std::string& directory, uid_t link_owner) {
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return false;
  bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  return shared && link_owner != geteuid() && link_owner != status.st_uid;
}

}  // namespace

std::optional<std::string> forbidden_link_on_the_way(const std::string& path) {
  // Walked as the system walks it: |reached| never holds a link, so that
  // ".." after it is its lexical parent.
  std::string reached = path.starts_with("/") ? "/" : "";
  std::deque<std::string> rest = components_of(path);
  for (int links = 0; !rest.empty();) {
    std::string component = rest.front();
    rest.pop_front();
    if (component == ".") continue;
    if (component == "..") {
      std::size_t slash = reached.find_last_of('/');
      bool relative_up = reached.empty() || reached == ".." || reached.ends_with("/..");
      if (reached == "/") continue;
      if (relative_up) {
        reached += reached.empty() ? ".." : "/..";
      } else {
        reached = slash == std::string::npos ? "" : reached.substr(0, slash == 0 ? 1 : slash);
      }
      continue;
    }
    const std::string directory = reached.empty() ? "." : reached;
    const std::string next =
        reached.empty() ? component : (reached == "/" ? "/" : reached + "/") + component;
    struct stat status;
    if (lstat(next.c_str(), &status) != 0) return std::nullopt;
    if (!S_ISLNK(status.st_mode)) {
      reached = next;
      continue;
    }
    if (keeps_link_from_us(directory, status.st_uid)) return next;
    if (++links > 40) return std::nullopt;
    std::string destination(PATH_MAX, '\0');
    ssize_t length = readlink(next.c_str(), destination.data(), destination.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= destination.size()) return std::nullopt;
    destination.resize(static_cast<std::size_t>(length));
    std::deque<std::string> inner = components_of(destination);
    rest.insert(rest.begin(), inner.begin(), inner.end());
    if (destination.front() == '/') reached.assign(1, '/');
  }
  return std::nullopt;
}

}  // namespace platform
