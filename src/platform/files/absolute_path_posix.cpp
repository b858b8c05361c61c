/*
 * Joins text only: the current folder, one slash, then the path without its leading "./"; a ".."
 * stays as written.
 */
#include "platform/files/absolute_path.h"

#include <unistd.h>

#include <cerrno>

#include <vector>

namespace platform {

std::string absolute_path(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::vector<char> folder(4096);
  while (::getcwd(folder.data(), folder.size()) == nullptr) {
    // ERANGE means the buffer is too small: it doubles from 4096 up to 2097152 bytes, then the
    // path is returned unchanged.
    if (errno != ERANGE || folder.size() > (1u << 20)) return path;
    folder.resize(folder.size() * 2);
  }
  std::string whole(folder.data());
  if (whole.back() != '/') whole += '/';
  std::string rest = path;
  while (rest.starts_with("./")) rest.erase(0, 2);
  return whole + rest;
}

}  // namespace platform
