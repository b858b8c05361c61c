#include "platform/serial/serial_lock_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/serial/port_holder_posix.h"
#include "platform/serial/serial_port.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {

std::string lock_directory_override;

std::string lock_directory() {
  if (!lock_directory_override.empty()) return lock_directory_override;
  // The tests' own directory: a lock in the system's would meet real ones.
  if (const char* directory = std::getenv("VISOR_SERIAL_LOCK_DIR"); directory && *directory)
    return directory;
  return "/run/lock";
}

// LCK..ttyUSB0 for /dev/ttyUSB0; LCK..pts_3 for /dev/pts/3.
std::string lock_name(const std::string& device) {
  std::string name = device.starts_with("/dev/") ? device.substr(5) : device;
  for (char& c : name)
    if (c == '/') c = '_';
  return "LCK.." + name;
}

std::string pid_text(pid_t pid) {
  std::string number = std::to_string(pid);
  return std::string(number.size() < 10 ? 10 - number.size() : 0, ' ') + number + "\n";
}

// The owner's PID, or 0 when the file holds none.
pid_t owner_of(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char bytes[32];
  ssize_t got = read(fd, bytes, sizeof bytes);
  close(fd);
  if (got <= 0) return 0;
  const char* first = bytes;
  const char* last = bytes + got;
  while (first < last && *first == ' ') ++first;
  long pid = 0;
  auto [end, code] = std::from_chars(first, last, pid);
  if (code != std::errc() || pid <= 0 || end == first) return 0;
  return static_cast<pid_t>(pid);
}

bool owner_alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

enum class Placed { placed, taken, no_directory, failed };

// Written whole under a private name, then linked: a reader never sees a
// half-written lock, and of two programs only one link succeeds.
Placed place(const std::string& directory, const std::string& path) {
  std::string scratch = directory + "/LTMP." + std::to_string(getpid());
  int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno == ENOENT ? Placed::no_directory : Placed::failed;
  int code = 0;
  std::string content = pid_text(getpid());
  bool written = write(fd, content.data(), content.size()) ==
                 static_cast<ssize_t>(content.size());
  close(fd);
  Placed result = Placed::failed;
  if (written) {
    if (link(scratch.c_str(), path.c_str()) == 0)
      result = Placed::placed;
    else if (errno == EEXIST)
      result = Placed::taken;
    else
      code = errno;
  } else {
    code = errno;
  }
  unlink(scratch.c_str());
  errno = code;
  return result;
}

}  // namespace

void set_serial_lock_directory(const std::string& directory) {
  lock_directory_override = directory;
}

bool SerialLock::take(const std::string& device, const std::string& name,
                      PortFailure& failure) {
  release();
  std::string directory = lock_directory();
  std::string path = directory + "/" + lock_name(device);
  // Twice at most: once more after a stale lock was removed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (place(directory, path)) {
      case Placed::placed:
        path_ = path;
        return true;
      case Placed::no_directory:
        // No lock directory on this system: nobody locks, nothing to share.
        return true;
      case Placed::failed:
        failure = {PortStep::lock_failed, name, system_error_text(errno)};
        failure.directory = directory;
        return false;
      case Placed::taken:
        if (pid_t owner = owner_of(path); owner_alive(owner)) {
          failure = {PortStep::locked, name};
          failure.holder_pid = owner;
          failure.holder_name = process_name(owner);
          return false;
        }
        // Its owner is gone (a crash, a power cut): the lock is stale.
        unlink(path.c_str());
        break;
    }
  }
  failure = {PortStep::locked, name};
  return false;
}

void SerialLock::release() {
  if (path_.empty()) return;
  // Only our own: a lock someone replaced as stale is theirs now.
  if (owner_of(path_) == getpid()) unlink(path_.c_str());
  path_.clear();
}

}  // namespace platform
