#include "platform/file_system.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/display_text.h"
#include "platform/system_error_text.h"

namespace platform {

namespace {

std::atomic<bool> unnamed_allowed{true};

std::string reason(int code) { return system_error_text(code); }

std::string write_error(int code) { return "\xE9" "criture impossible: " + reason(code); }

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
      error = "lien " + shown_name(path) + " illisible: " + reason(length < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    destination.resize(static_cast<std::size_t>(length));
    path = destination.front() == '/' ? destination : directory_of(path) + "/" + destination;
  }
  error = "lien " + shown_name(path) + " illisible: " + reason(ELOOP);
  return false;
}

// The hidden temporary name: a stem of the target's name, cut to leave room
// for the rest within the file system's limit, and never inside a UTF-8
// character (a memory card's file system refuses broken names).
constexpr std::size_t random_length = 6;
constexpr char temporary_suffix[] = ".tmp";

std::string temporary_prefix(const std::string& name, long name_max) {
  std::size_t room = static_cast<std::size_t>(name_max > 0 ? name_max : 255);
  std::size_t extra = 2 + random_length + sizeof temporary_suffix - 1;
  std::size_t stem = name.size();
  if (stem + extra > room) {
    stem = room > extra ? room - extra : 0;
    while (stem > 0 && (static_cast<unsigned char>(name[stem]) & 0xC0) == 0x80) --stem;
  }
  std::string prefix(1, '.');
  prefix.append(name, 0, stem);
  prefix += '.';
  return prefix;
}

bool is_temporary_name(const std::string& entry, const std::string& prefix) {
  const std::size_t suffix_length = sizeof temporary_suffix - 1;
  if (entry.size() != prefix.size() + random_length + suffix_length) return false;
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  if (entry.compare(prefix.size() + random_length, suffix_length, temporary_suffix) != 0)
    return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + random_length; ++i) {
    unsigned char c = static_cast<unsigned char>(entry[i]);
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
      return false;
  }
  return true;
}

std::string random_temporary_name(const std::string& prefix) {
  static const char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 generator{std::random_device{}() ^
                                static_cast<unsigned>(getpid()) ^
                                static_cast<unsigned>(std::time(nullptr))};
  std::string name = prefix;
  for (std::size_t i = 0; i < random_length; ++i)
    name += letters[generator() % (sizeof letters - 1)];
  return name + temporary_suffix;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while |name| in |directory| is still the file open as |fd|.
bool still_named(int directory, const std::string& name, int fd) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
         fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(opened, named);
}

// Removes the temporary files that runs killed outright left for this target.
// A run in progress holds a lock on its own, so it is never one of them.
void remove_stale_temporaries(int directory, const std::string& prefix) {
  int listing_fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return;
  DIR* listing = fdopendir(listing_fd);
  if (!listing) {
    close(listing_fd);
    return;
  }
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (!is_temporary_name(name, prefix)) continue;
    int fd = openat(directory, name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(directory, name, fd)) {
      unlinkat(directory, name.c_str(), 0);
    }
    close(fd);
  }
  closedir(listing);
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
  // A regular file: its directory, its name there and its temporary name
  // (empty while the temporary file has none).
  int directory = -1;
  std::string name;
  std::string prefix;
  std::string temporary;
  bool replaces = false;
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
    error = "cr\xE9" "ation impossible dans " + shown_name(shown_directory) + ": " + reason(code);
    return false;
  };
#ifdef O_TMPFILE
  if (unnamed_allowed.load()) {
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
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    std::string candidate = random_temporary_name(prefix);
    int created = openat(directory, candidate.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0) {
      if (errno == EEXIST) continue;
      return refused(errno);
    }
    // A later run removes only unlocked temporaries; one that did so
    // between the creation and the lock took it away, so try again.
    if (flock(created, LOCK_EX) != 0 || !still_named(directory, candidate, created)) {
      close(created);
      continue;
    }
    fd = created;
    temporary = candidate;
    fchmod(fd, 0666 & ~current_umask());
  }
  if (fd < 0) return refused(EEXIST);
  // The unnamed file is locked too: it may get a temporary name when linked in.
  if (temporary.empty()) flock(fd, LOCK_EX);
  if (replaces) {
    // The owner first: changing it clears the set-id bits.
    if (fchown(fd, previous.st_uid, previous.st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), previous.st_gid);
    fchmod(fd, previous.st_mode & 07777);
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
    std::string candidate = random_temporary_name(prefix);
    code = link_as(candidate);
    if (code == 0) temporary = candidate;
  }
  if (code != 0) {
    error = "remplacement de " + shown_name(name) + " impossible: " + reason(code);
    return false;
  }
  return true;
}

TargetFile::TargetFile() = default;
TargetFile::~TargetFile() = default;

bool TargetFile::open(const std::string& path, std::string& error) {
  discard();
  auto state = std::make_unique<State>();
  auto refused = [&](int code) {
    error = code == EISDIR ? shown_name(path) + " est un r\xE9pertoire"
                           : "ouverture de " + shown_name(path) + " impossible: " + reason(code);
    return false;
  };
  struct stat existing;
  if (stat(path.c_str(), &existing) != 0) {
    if (errno != ENOENT) return refused(errno);
  } else if (S_ISDIR(existing.st_mode)) {
    return refused(EISDIR);
  } else if (S_ISREG(existing.st_mode)) {
    // Refused as opening it for writing would be; asked without opening it,
    // so that nobody watching the file sees it written and closed.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return refused(errno);
    state->replaces = true;
    state->previous = existing;
  } else {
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
    state_ = std::move(state);
    return true;
  }

  std::string resolved = path;
  if (!follow_links(resolved, error)) return false;
  std::string directory = directory_of(resolved);
  state->name = name_of(resolved);
  if (state->name.empty() || state->name == "." || state->name == "..") {
    error = shown_name(path) + " est un r\xE9pertoire";
    return false;
  }
  state->directory = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
  // A directory one may write but not list still takes the file.
  if (state->directory < 0 && errno == EACCES)
    state->directory = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
#endif
  if (state->directory < 0) {
    error = "cr\xE9" "ation impossible dans " + shown_name(directory) + ": " + reason(errno);
    return false;
  }
  state->prefix = temporary_prefix(state->name, fpathconf(state->directory, _PC_NAME_MAX));
  remove_stale_temporaries(state->directory, state->prefix);
  if (!state->create_temporary(directory, error)) return false;
  state_ = std::move(state);
  return true;
}

bool TargetFile::open_standard_output(std::string& error) {
  discard();
  int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  struct stat kind;
  if (fd < 0 || fstat(fd, &kind) != 0) {
    error = "sortie standard inutilisable: " + reason(errno);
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
  if (state.temporary.empty() && !state.link_in(error)) return false;
  if (!state.temporary.empty()) {
    if (renameat(state.directory, state.temporary.c_str(), state.directory,
                 state.name.c_str()) != 0) {
      error = "remplacement de " + shown_name(state.name) + " impossible: " + reason(errno);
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

void use_unnamed_temporaries(bool use) { unnamed_allowed.store(use); }

}  // namespace platform
