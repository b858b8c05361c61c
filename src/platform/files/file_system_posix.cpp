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

#include "platform/files/file_rights_posix.h"
#include "platform/files/replace_checks_posix.h"
#include "platform/files/hardware_terminal_posix.h"
#include "platform/files/protected_links_posix.h"
#include "platform/files/temporary_file_posix.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {

std::atomic<bool> unnamed_allowed{true};

// The system's text for |code|: the one place it is asked for.
std::string reason(int code) { return system_error_text(code); }

TargetFailure failed(TargetStep step, const std::string& name, int code) {
  return {step, TargetKind::absent, name, reason(code)};
}

// A refusal of the system's rules that no call has made yet.
TargetFailure refused(TargetStep step, const std::string& name) {
  return {step, TargetKind::absent, name, {}};
}

TargetFailure write_failure(int code) { return failed(TargetStep::write, {}, code); }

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
bool follow_links(std::string& path, TargetFailure& failure) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    std::string destination(PATH_MAX, '\0');
    ssize_t length = readlink(path.c_str(), destination.data(), destination.size());
    if (length < 0 || static_cast<std::size_t>(length) >= destination.size()) {
      failure = failed(TargetStep::follow_link, path, length < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    destination.resize(static_cast<std::size_t>(length));
    path = destination.front() == '/' ? destination : directory_of(path) + "/" + destination;
  }
  failure = failed(TargetStep::follow_link, path, ELOOP);
  return false;
}

// What |path| is at the end of its links, told without opening it: opening
// a printer's port resets the printer.
bool kind_of(const std::string& path, const std::string& sysfs_root, struct stat& existing,
             TargetKind& kind, TargetFailure& failure) {
  if (stat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) {
      failure = failed(TargetStep::open, path, errno);
      return false;
    }
    kind = TargetKind::absent;
  } else if (S_ISDIR(existing.st_mode)) {
    kind = TargetKind::directory;
  } else if (S_ISREG(existing.st_mode)) {
    kind = TargetKind::regular_file;
  } else if (S_ISCHR(existing.st_mode)) {
    switch (terminal_behind(TerminalFactSources{sysfs_root}, existing.st_rdev)) {
      case TerminalBehind::serial_port: kind = TargetKind::serial_port; break;
      case TerminalBehind::serial_line: kind = TargetKind::serial_line_terminal; break;
      case TerminalBehind::other: kind = TargetKind::device; break;
    }
  } else if (S_ISBLK(existing.st_mode)) {
    kind = TargetKind::device;
  } else {
    kind = TargetKind::pipe;
  }
  return true;
}

// What would refuse replacing the file |path|, asked before anything is
// written.
bool may_replace(const std::string& path, TargetFailure& failure) {
  // Said before the rights: the system refuses an immutable file as if
  // it were read-only, which would not tell why.
  FileAttributes attributes = attributes_of(path);
  if (attributes.immutable) {
    failure = refused(TargetStep::file_immutable, path);
    return false;
  }
  if (attributes.append_only) {
    failure = refused(TargetStep::file_append_only, path);
    return false;
  }
  if (attributes.mount_point) {
    failure = refused(TargetStep::mount_point, path);
    return false;
  }
  // Refused as opening it for writing would be; asked without opening it,
  // so that nobody watching the file sees it written and closed.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    failure = failed(TargetStep::open, path, errno);
    return false;
  }
  return true;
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
  std::string directory_path;
  std::string name;
  std::string prefix;
  std::string temporary;
  bool replaces = false;
  std::uint64_t delivered = 0;
  bool unnamed_only = false;  // a directory that takes new names but gives none up
  std::string previous_path;  // the file replaced, through its links
  struct stat previous {};

  ~State() {
    if (!temporary.empty()) unlinkat(directory, temporary.c_str(), 0);
    if (fd >= 0) close(fd);
    if (directory >= 0) close(directory);
  }

  bool open_stream(const std::string& path, TargetFailure& failure);
  bool open_file(const std::string& path, const struct stat* replaced, TargetFailure& failure);
  bool open_directory(const std::string& path, TargetFailure& failure);
  bool directory_takes_file(const std::string& path, const struct stat& directory_status,
                            TargetFailure& failure);
  void sweep_stale_temporaries();
  bool create_temporary(TargetFailure& failure);
  bool create_unnamed(TargetFailure& failure);
  bool create_named(TargetFailure& failure);
  bool link_in(TargetFailure& failure);
};

// Anything that exists and is not a regular file is fed in place.
bool TargetFile::State::open_stream(const std::string& path, TargetFailure& failure) {
  // Opened as a shell's redirection opens it. A pipe that nobody reads yet
  // is waited for, as the shell does; a stop request ends the wait.
  fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO) fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  struct stat opened;
  if (fd < 0 || fstat(fd, &opened) != 0) {
    failure = failed(TargetStep::open, path, errno);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  stream = true;
  durable = S_ISBLK(opened.st_mode);
  if (S_ISCHR(opened.st_mode) || S_ISBLK(opened.st_mode)) device = path;
  return true;
}

// A new file, or one that replaces |replaced|: a temporary in the target's
// directory, put in place at the end.
bool TargetFile::State::open_file(const std::string& path, const struct stat* replaced,
                                  TargetFailure& failure) {
  if (replaced) {
    if (!may_replace(path, failure)) return false;
    replaces = true;
    previous = *replaced;
  }
  if (!open_directory(path, failure)) return false;
  sweep_stale_temporaries();
  return create_temporary(failure);
}

// The directory the file goes in, at the end of the target's links.
bool TargetFile::State::open_directory(const std::string& path, TargetFailure& failure) {
  std::string resolved = path;
  if (!follow_links(resolved, failure)) return false;
  directory_path = directory_of(resolved);
  name = name_of(resolved);
  previous_path = resolved;
  struct stat directory_status;
  bool directory_exists = stat(directory_path.c_str(), &directory_status) == 0;
  if (!directory_exists && errno == ENOENT) {
    failure = refused(TargetStep::no_such_directory, directory_path);
    return false;
  }
  if (name.empty() || name == "." || name == "..") {
    failure = refused(TargetStep::is_a_directory, path);
    return false;
  }
  directory = ::open(directory_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  // A directory one may write but not list still takes the file.
  if (directory < 0 && errno == EACCES)
    directory = ::open(directory_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  if (directory < 0 || fstat(directory, &directory_status) != 0) {
    failure = failed(TargetStep::create, directory_path, errno);
    return false;
  }
  return directory_takes_file(path, directory_status, failure);
}

// What in the directory would refuse the file at the end, told now.
bool TargetFile::State::directory_takes_file(const std::string& path,
                                             const struct stat& directory_status,
                                             TargetFailure& failure) {
  FileAttributes directory_attributes = attributes_of(directory_path);
  if (directory_attributes.immutable) {
    failure = refused(TargetStep::directory_immutable, directory_path);
    return false;
  }
  // New names come in, none goes: only an unnamed file, linked in as the
  // target's name, can be put there.
  if (directory_attributes.append_only) {
    if (replaces) {
      failure = refused(TargetStep::directory_append_only, directory_path);
      return false;
    }
    unnamed_only = true;
  }
  if (replaces && sticky_keeps_from_replacing(directory_status, previous)) {
    failure = refused(TargetStep::owned_by_another_in_sticky_directory, path);
    return false;
  }
  return true;
}

// What killed runs left beside the target goes, once nobody owns it.
void TargetFile::State::sweep_stale_temporaries() {
  prefix = temporary_file::prefix_for(name, fpathconf(directory, _PC_NAME_MAX));
  if (!unnamed_only) temporary_file::remove_stale(directory, prefix);
}

bool TargetFile::State::create_temporary(TargetFailure& failure) {
  if (!create_unnamed(failure)) return false;
  if (fd < 0 && unnamed_only) {
    failure = refused(TargetStep::directory_append_only, directory_path);
    return false;
  }
  if (fd < 0 && !create_named(failure)) return false;
  // The unnamed file is locked and marked too: it may get a temporary name
  // when linked in.
  if (temporary.empty()) flock(fd, LOCK_EX);
  temporary_file::mark(fd);
  int code = 0;
  if (replaces && !take_rights_of(fd, previous_path, previous, code)) {
    failure = failed(TargetStep::keep_rights, previous_path, code);
    return false;
  }
  return true;
}

// The system's unnamed file, where the file system has one; true with no
// file where it has none.
bool TargetFile::State::create_unnamed(TargetFailure& failure) {
#ifdef O_TMPFILE
  if (!unnamed_allowed.load() && !unnamed_only) return true;
  fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // The file systems without unnamed files say so in one of these ways.
  if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
    failure = failed(TargetStep::create, directory_path, errno);
    return false;
  }
  // Linking it in goes through /proc for a user without privileges: where
  // that is not mounted, a named file instead of a failure at the end.
  std::string through_proc = "/proc/self/fd/" + std::to_string(fd);
  if (fd >= 0 && access(through_proc.c_str(), F_OK) != 0) {
    close(fd);
    fd = -1;
  }
#else
  (void)failure;
#endif
  return true;
}

// A named temporary, locked while this run owns it.
bool TargetFile::State::create_named(TargetFailure& failure) {
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    std::string candidate = temporary_file::random_name(prefix);
    int created = openat(directory, candidate.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0) {
      if (errno == EEXIST) continue;
      failure = failed(TargetStep::create, directory_path, errno);
      return false;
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
  if (fd < 0) {
    failure = failed(TargetStep::create, directory_path, EEXIST);
    return false;
  }
  return true;
}

// Gives the unnamed file a name: the target's own when there is nothing to
// replace, else a temporary one to rename over the target.
bool TargetFile::State::link_in(TargetFailure& failure) {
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
    failure = failed(TargetStep::replace, name, code);
    return false;
  }
  return true;
}

TargetFile::TargetFile() = default;
TargetFile::~TargetFile() = default;

bool TargetFile::open(const std::string& path, TargetFailure& failure,
                      TargetKindAccepted accepted, const std::string& sysfs_root) {
  discard();
  failure = {};
  // Before anything looks at what the links lead to.
  if (std::optional<std::string> link = forbidden_link_on_the_way(path)) {
    failure = refused(TargetStep::link_of_another_in_shared_directory, *link);
    return false;
  }
  struct stat existing;
  TargetKind kind = TargetKind::absent;
  if (!kind_of(path, sysfs_root, existing, kind, failure)) return false;
  if (kind == TargetKind::directory) {
    failure = {TargetStep::is_a_directory, kind, path, {}};
    return false;
  }
  if (!accepted(kind)) {
    failure = {TargetStep::kind_refused, kind, path, {}};
    return false;
  }
  auto state = std::make_unique<State>();
  bool opened = false;
  if (kind == TargetKind::absent) {
    opened = state->open_file(path, nullptr, failure);
  } else if (kind == TargetKind::regular_file) {
    opened = state->open_file(path, &existing, failure);
  } else {
    opened = state->open_stream(path, failure);
  }
  if (!opened) {
    failure.kind = kind;
    return false;
  }
  state_ = std::move(state);
  return true;
}

bool TargetFile::open_standard_output(TargetFailure& failure) {
  discard();
  int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  struct stat kind;
  if (fd < 0 || fstat(fd, &kind) != 0) {
    failure = failed(TargetStep::standard_output, {}, errno);
    if (fd >= 0) close(fd);
    return false;
  }
  state_ = std::make_unique<State>();
  state_->fd = fd;
  state_->stream = true;
  state_->durable = S_ISREG(kind.st_mode) || S_ISBLK(kind.st_mode);
  return true;
}

bool TargetFile::write(const char* bytes, std::size_t length, TargetFailure& failure) {
  if (!state_ || state_->fd < 0) {
    failure = write_failure(EBADF);
    return false;
  }
  std::optional<PipeSignalHeld> held;
  if (state_->stream) held.emplace();
  while (length > 0) {
    ssize_t written = ::write(state_->fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE && held) held->broken();
      failure = write_failure(errno);
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
    state_->delivered += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool TargetFile::finish(TargetFailure& failure) {
  if (!state_ || state_->fd < 0) return false;
  if (state_->durable && fsync(state_->fd) != 0 && errno != EINVAL && errno != EROFS) {
    failure = write_failure(errno);
    return false;
  }
  return true;
}

bool TargetFile::put_in_place(TargetFailure& failure) {
  if (!state_ || state_->fd < 0) return false;
  State& state = *state_;
  if (state.stream) {
    int fd = state.fd;
    state.fd = -1;
    if (close(fd) != 0 && errno != EINTR) {
      failure = write_failure(errno);
      return false;
    }
    return true;
  }
  // The target never carries the temporary's mark.
  temporary_file::unmark(state.fd);
  if (state.temporary.empty() && !state.link_in(failure)) return false;
  if (!state.temporary.empty()) {
    if (renameat(state.directory, state.temporary.c_str(), state.directory,
                 state.name.c_str()) != 0) {
      failure = failed(TargetStep::replace, state.name, errno);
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

bool TargetFile::replaces() const { return state_ && state_->replaces; }

std::uint64_t TargetFile::bytes_delivered() const { return state_ ? state_->delivered : 0; }

void use_unnamed_temporaries(bool use) { unnamed_allowed.store(use); }

}  // namespace platform
