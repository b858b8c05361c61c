#include "platform/files/file_system.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/display_text.h"
#include "platform/files/file_messages.h"
#include "platform/files/file_rights_posix.h"
#include "platform/files/replace_checks_posix.h"
#include "platform/files/hardware_terminal_posix.h"
#include "platform/files/temporary_file_posix.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {

std::atomic<bool> unnamed_allowed{true};

namespace messages = file_messages;

// The system's text for |code|: the one place it is asked for.
std::string reason(int code) { return system_error_text(code); }

std::string write_error(int code) { return messages::write_impossible(reason(code)); }

std::string directory_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Follows |path| through symbolic links to the name that the file is, or
// would be created as.
bool follow_links(std::string& path, std::string& error) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    std::string destination(PATH_MAX, '\0');
    ssize_t length = readlink(path.c_str(), destination.data(), destination.size());
    if (length < 0 || static_cast<std::size_t>(length) >= destination.size()) {
      error = messages::link_unreadable(shown_name(path), reason(length < 0 ? errno : ENAMETOOLONG));
      return false;
    }
    destination.resize(static_cast<std::size_t>(length));
    path = destination.front() == '/' ? destination : directory_of(path) + "/" + destination;
  }
  error = messages::link_unreadable(shown_name(path), reason(ELOOP));
  return false;
}

// Ignores the broken-pipe signal of one write so that a reader that went
// away is a failed write, reported, instead of the end of the process.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_only_);
    sigaddset(&pipe_only_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only_, &previous_);
  }
  ~PipeSignalHeld() {
    if (broken_ && !sigismember(&previous_, SIGPIPE)) {
      timespec none{};
      sigtimedwait(&pipe_only_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  void broken() { broken_ = true; }

 private:
  sigset_t pipe_only_;
  sigset_t previous_;
  bool broken_ = false;
};

}  // namespace

struct TargetFile::State {
  int fd = -1;
  bool stream = false;
  bool durable = true;  // the kind takes an fsync
  std::string device;   // the path, when a stream is a device
  // A regular file: its directory, its name there and its temporary name
  // (empty while the temporary file has none).
  int directory = -1;
  std::string name;
  std::string prefix;
  std::string temporary;
  bool replaces = false;
  bool unnamed_only = false;  // a directory that takes new names but gives none up
  std::string previous_path;  // the file replaced, through its links
  struct stat previous {};

  ~State() {
    if (!temporary.empty()) unlinkat(directory, temporary.c_str(), 0);
    if (fd >= 0) close(fd);
    if (directory >= 0) close(directory);
  }

  bool create_temporary(const std::string& shown_directory, std::string& error);
  bool link_in(std::string& error);
};

bool TargetFile::State::create_temporary(const std::string& shown_directory,
                                         std::string& error) {
  auto refused = [&](int code) {
    error = messages::creation_impossible(shown_name(shown_directory), reason(code));
    return false;
  };
#ifdef O_TMPFILE
  if (unnamed_allowed.load() || unnamed_only) {
    fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // The file systems without unnamed files say so in one of these ways.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL &&
        errno != ENOENT)
      return refused(errno);
    // Linking it in goes through /proc for a user without privileges: where
    // that is not mounted, a named file instead of a failure at the end.
    std::string through_proc = "/proc/self/fd/" + std::to_string(fd);
    if (fd >= 0 && access(through_proc.c_str(), F_OK) != 0) {
      close(fd);
      fd = -1;
    }
  }
#endif
  if (fd < 0 && unnamed_only) {
    error = messages::directory_append_only(shown_name(shown_directory));
    return false;
  }
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    std::string candidate = temporary_file::random_name(prefix);
    int created = openat(directory, candidate.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0) {
      if (errno == EEXIST) continue;
      return refused(errno);
    }
    // A later run removes only unlocked temporaries; one that did so
    // between the creation and the lock took it away, so try again.
    if (flock(created, LOCK_EX) != 0 ||
        !temporary_file::still_named(directory, candidate, created)) {
      close(created);
      continue;
    }
    fd = created;
    temporary = candidate;
    fchmod(fd, 0666 & ~current_umask());
  }
  if (fd < 0) return refused(EEXIST);
  // The unnamed file is locked and marked too: it may get a temporary name
  // when linked in.
  if (temporary.empty()) flock(fd, LOCK_EX);
  temporary_file::mark(fd);
  int code = 0;
  if (replaces && !take_rights_of(fd, previous_path, previous, code)) {
    error = messages::rights_not_kept(shown_name(previous_path), reason(code));
    return false;
  }
  return true;
}

// Gives the unnamed file a name: the target's own when there is nothing to
// replace, else a temporary one to rename over the target.
bool TargetFile::State::link_in(std::string& error) {
  std::string through_proc = "/proc/self/fd/" + std::to_string(fd);
  auto link_as = [&](const std::string& link_name) {
    if (linkat(fd, "", directory, link_name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    if (linkat(AT_FDCWD, through_proc.c_str(), directory, link_name.c_str(),
               AT_SYMLINK_FOLLOW) == 0)
      return 0;
    return errno;
  };
  int code = link_as(name);
  if (code == 0) return true;
  for (int attempt = 0; code == EEXIST && attempt < 100; ++attempt) {
    std::string candidate = temporary_file::random_name(prefix);
    code = link_as(candidate);
    if (code == 0) temporary = candidate;
  }
  if (code != 0) {
    error = messages::replacing_impossible(shown_name(name), reason(code));
    return false;
  }
  return true;
}

TargetFile::TargetFile() = default;
TargetFile::~TargetFile() = default;

bool TargetFile::open(const std::string& path, std::string& error,
                      const std::string& sysfs_root) {
  discard();
  auto state = std::make_unique<State>();
  auto refused = [&](int code) {
    error = code == EISDIR ? messages::is_a_directory(shown_name(path))
                           : messages::opening_impossible(shown_name(path), reason(code));
    return false;
  };
  struct stat existing;
  if (stat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) return refused(errno);
  } else if (S_ISDIR(existing.st_mode)) {
    return refused(EISDIR);
  } else if (S_ISREG(existing.st_mode)) {
    // Said before the rights: the system refuses an immutable file as if
    // it were read-only, which would not tell why.
    FileAttributes attributes = attributes_of(path);
    if (attributes.immutable) {
      error = messages::file_immutable(shown_name(path));
      return false;
    }
    if (attributes.append_only) {
      error = messages::file_append_only(shown_name(path));
      return false;
    }
    // Refused as opening it for writing would be; asked without opening it,
    // so that nobody watching the file sees it written and closed.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return refused(errno);
    state->replaces = true;
    state->previous = existing;
  } else {
    // A serial port is the printer itself: fed in one go, its small receive
    // buffer overflows and the firmware runs the fragments it catches.
    if (S_ISCHR(existing.st_mode) && is_hardware_terminal(sysfs_root, existing.st_rdev)) {
      error = messages::serial_port_refused(shown_name(path));
      return false;
    }
    // Opened as a shell's redirection opens it. A pipe that nobody reads yet
    // is waited for, as the shell does; a stop request ends the wait.
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO) fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &existing) != 0) {
      int code = errno;
      if (fd >= 0) close(fd);
      return refused(code);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    state->fd = fd;
    state->stream = true;
    state->durable = S_ISBLK(existing.st_mode);
    if (S_ISCHR(existing.st_mode) || S_ISBLK(existing.st_mode)) state->device = path;
    state_ = std::move(state);
    return true;
  }

  std::string resolved = path;
  if (!follow_links(resolved, error)) return false;
  std::string directory = directory_of(resolved);
  state->name = name_of(resolved);
  state->previous_path = resolved;
  struct stat directory_status;
  bool directory_exists = stat(directory.c_str(), &directory_status) == 0;
  if (!directory_exists && errno == ENOENT) {
    error = messages::no_such_directory(shown_name(directory));
    return false;
  }
  if (state->name.empty() || state->name == "." || state->name == "..") {
    error = messages::is_a_directory(shown_name(path));
    return false;
  }
  state->directory = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  // A directory one may write but not list still takes the file.
  if (state->directory < 0 && errno == EACCES)
    state->directory = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  if (state->directory < 0 || fstat(state->directory, &directory_status) != 0) {
    error = messages::creation_impossible(shown_name(directory), reason(errno));
    return false;
  }
  FileAttributes directory_attributes = attributes_of(directory);
  if (directory_attributes.immutable) {
    error = messages::directory_immutable(shown_name(directory));
    return false;
  }
  // New names come in, none goes: only an unnamed file, linked in as the
  // target's name, can be put there.
  if (directory_attributes.append_only) {
    if (state->replaces) {
      error = messages::directory_append_only(shown_name(directory));
      return false;
    }
    state->unnamed_only = true;
  }
  if (state->replaces && sticky_keeps_from_replacing(directory_status, state->previous)) {
    error = messages::owned_by_another_in_sticky_directory(shown_name(path));
    return false;
  }
  state->prefix =
      temporary_file::prefix_for(state->name, fpathconf(state->directory, _PC_NAME_MAX));
  if (!state->unnamed_only) temporary_file::remove_stale(state->directory, state->prefix);
  if (!state->create_temporary(directory, error)) return false;
  state_ = std::move(state);
  return true;
}

bool TargetFile::open_standard_output(std::string& error) {
  discard();
  int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  struct stat kind;
  if (fd < 0 || fstat(fd, &kind) != 0) {
    error = messages::standard_output_unusable(reason(errno));
    if (fd >= 0) close(fd);
    return false;
  }
  state_ = std::make_unique<State>();
  state_->fd = fd;
  state_->stream = true;
  state_->durable = S_ISREG(kind.st_mode) || S_ISBLK(kind.st_mode);
  return true;
}

bool TargetFile::write(const char* bytes, std::size_t length, std::string& error) {
  if (!state_ || state_->fd < 0) {
    error = write_error(EBADF);
    return false;
  }
  std::optional<PipeSignalHeld> held;
  if (state_->stream) held.emplace();
  while (length > 0) {
    ssize_t written = ::write(state_->fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE && held) held->broken();
      error = write_error(errno);
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool TargetFile::finish(std::string& error) {
  if (!state_ || state_->fd < 0) return false;
  if (state_->durable && fsync(state_->fd) != 0 && errno != EINVAL && errno != EROFS) {
    error = write_error(errno);
    return false;
  }
  return true;
}

bool TargetFile::put_in_place(std::string& error) {
  if (!state_ || state_->fd < 0) return false;
  State& state = *state_;
  if (state.stream) {
    int fd = state.fd;
    state.fd = -1;
    if (close(fd) != 0 && errno != EINTR) {
      error = write_error(errno);
      return false;
    }
    return true;
  }
  // The target never carries the temporary's mark.
  temporary_file::unmark(state.fd);
  if (state.temporary.empty() && !state.link_in(error)) return false;
  if (!state.temporary.empty()) {
    if (renameat(state.directory, state.temporary.c_str(), state.directory,
                 state.name.c_str()) != 0) {
      error = messages::replacing_impossible(shown_name(state.name), reason(errno));
      return false;
    }
    state.temporary.clear();
  }
  // The new name is durable too; not every file system syncs a directory.
  fsync(state.directory);
  state_.reset();
  return true;
}

void TargetFile::discard() { state_.reset(); }

bool TargetFile::is_open() const { return state_ && state_->fd >= 0; }

bool TargetFile::writes_in_place() const { return state_ && state_->stream; }

const std::string& TargetFile::device() const {
  static const std::string none;
  return state_ ? state_->device : none;
}

void use_unnamed_temporaries(bool use) { unnamed_allowed.store(use); }

}  // namespace platform
