#include "platform/files/hardware_terminal_posix.h"

#include <climits>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

bool is_hardware_terminal(const std::string& sysfs_root, dev_t device) {
  // dev/char/MAJOR:MINOR links to the device's directory, named as the
  // device is in class/tty when it is a terminal.
  std::string by_number = sysfs_root + "/dev/char/" + std::to_string(major(device)) + ":" +
                          std::to_string(minor(device));
  std::string target(PATH_MAX, '\0');
  ssize_t length = readlink(by_number.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return false;
  target.resize(static_cast<std::size_t>(length));
  while (!target.empty() && target.back() == '/') target.pop_back();
  std::string name = target.substr(target.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == "..") return false;
  struct stat behind;
  return lstat((sysfs_root + "/class/tty/" + name + "/device").c_str(), &behind) == 0;
}

}  // namespace platform
