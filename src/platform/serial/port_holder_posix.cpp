#include "platform/serial/port_holder_posix.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <string_view>
#include <vector>

namespace platform {

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

template <typename Number>
bool number_in(std::string_view text, Number& value, int base = 10) {
  auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return code == std::errc() && end == text.data() + text.size();
}

// "08:01:123456": the file system's device in hexadecimal, the inode.
bool same_file(std::string_view where, const struct stat& file) {
  const std::size_t first = where.find(':');
  const std::size_t second = where.find(':', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return false;
  unsigned major_number = 0, minor_number = 0;
  unsigned long long inode = 0;
  return number_in(where.substr(0, first), major_number, 16) &&
         number_in(where.substr(first + 1, second - first - 1), minor_number, 16) &&
         number_in(where.substr(second + 1), inode) && major_number == major(file.st_dev) &&
         minor_number == minor(file.st_dev) && inode == file.st_ino;
}

}  // namespace

pid_t flock_holder(const std::string& device) {
  struct stat file {};
  if (stat(device.c_str(), &file) != 0) return 0;
  std::ifstream locks("/proc/locks");
  // "1: FLOCK  ADVISORY  WRITE 4242 00:05:87 0 EOF"; a waiter's line has
  // "->" after the number and holds nothing.
  for (std::string line; std::getline(locks, line);) {
    std::vector<std::string_view> words = words_of(line);
    if (words.size() < 6 || words[1] != "FLOCK") continue;
    long pid = 0;
    // The PID is the one that took the lock, which may have ended while
    // another process kept the descriptor: then the holder is unknown.
    if (number_in(words[4], pid) && pid > 0 && same_file(words[5], file))
      return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM ? static_cast<pid_t>(pid)
                                                                       : 0;
  }
  return 0;
}

std::string process_name(pid_t pid) {
  if (pid <= 0) return {};
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace platform
