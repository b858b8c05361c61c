#include "platform/files/hardware_terminal_posix.h"

#include <charconv>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned tty_major = 5;
constexpr unsigned controlling_terminal_minor = 0;  // /dev/tty
constexpr unsigned console_minor = 1;               // /dev/console

bool has_hardware(const std::string& sysfs_root, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return false;
  struct stat behind;
  return lstat((sysfs_root + "/class/tty/" + name + "/device").c_str(), &behind) == 0;
}

// The start of a small file of the system's; empty when it cannot be read.
std::string small_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(4096, '\0');
  ssize_t length = read(fd, text.data(), text.size());
  close(fd);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

// The console writes to every line that sysfs lists as active.
bool console_has_hardware(const std::string& sysfs_root) {
  std::string active = small_file(sysfs_root + "/class/tty/console/active");
  std::size_t start = 0;
  while (start < active.size()) {
    std::size_t end = active.find_first_of(" \t\n", start);
    if (end == std::string::npos) end = active.size();
    if (has_hardware(sysfs_root, active.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// The controlling terminal's numbers: the seventh field of the status,
// counted after the command's name, which may hold anything but ends at
// the last parenthesis. 0 for none.
bool controlling_terminal(const std::string& own_status, dev_t& device) {
  std::string status = small_file(own_status);
  std::size_t at = status.rfind(')');
  if (at == std::string::npos) return false;
  for (int field = 0; field < 5; ++field) {
    at = status.find(' ', at + 1);
    if (at == std::string::npos) return false;
  }
  long long number = 0;
  const char* first = status.data() + at + 1;
  auto [end, error] = std::from_chars(first, status.data() + status.size(), number);
  if (error != std::errc() || end == first || number <= 0) return false;
  auto encoded = static_cast<unsigned long long>(number);
  device = makedev((encoded >> 8) & 0xfff, (encoded & 0xff) | ((encoded >> 12) & 0xfff00));
  return true;
}

}  // namespace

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
  return has_hardware(sysfs_root, target.substr(target.find_last_of('/') + 1));
}

TerminalBehind terminal_behind(const TerminalFactSources& sources, dev_t device) {
  if (major(device) == tty_major && minor(device) == controlling_terminal_minor) {
    if (!controlling_terminal(sources.own_status, device)) return TerminalBehind::other;
    // The controlling terminal may be the console itself.
    if (major(device) == tty_major && minor(device) == controlling_terminal_minor)
      return TerminalBehind::other;
    TerminalBehind behind = terminal_behind(sources, device);
    return behind == TerminalBehind::other ? behind : TerminalBehind::serial_line;
  }
  if (major(device) == tty_major && minor(device) == console_minor)
    return console_has_hardware(sources.sysfs_root) ? TerminalBehind::serial_line
                                                    : TerminalBehind::other;
  return is_hardware_terminal(sources.sysfs_root, device) ? TerminalBehind::serial_port
                                                          : TerminalBehind::other;
}

}  // namespace platform
