#include "platform/files/output_file.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <pwd.h>
#include <regex>
#include <string>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/stop_signals.h"
#include "test_support.h"

namespace platform {
namespace {

using test_support::directory_entries;
using test_support::read_file;
using test_support::TempDir;

TEST(OutputFile, NewFileGetsTheUsualPermissions) {
  test_support::TempDir dir;
  OutputFile file;
  ASSERT_TRUE(file.open(dir.file("out.g")));
  ASSERT_TRUE(file.commit());
  std::string error;
  EXPECT_EQ(test_support::run_shell(dir.path(), "umask 022; test \"$(stat -c %a out.g)\" != 600",
                                    &error), 0);
}

// Where the file system has no unnamed temporary files.
class NamedTemporary : public testing::Test {
 protected:
  NamedTemporary() { use_unnamed_temporaries(false); }
  ~NamedTemporary() override { use_unnamed_temporaries(true); }

  // A run killed outright after writing part of the file.
  void killed_run(const std::string& target) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      OutputFile half;
      if (half.open(target) && half.write("G90\n", 4)) raise(SIGKILL);
      _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  TempDir dir;
};

TEST_F(NamedTemporary, ALaterRunRemovesWhatAKilledOneLeftButNotALiveOne) {
  std::string target = dir.file("rodeza0.g");
  test_support::write_file(target, "previous");
  killed_run(target);
  ASSERT_EQ(directory_entries(dir.path()).size(), 2u);  // the file and a stale one

  OutputFile live;
  ASSERT_TRUE(live.open(target)) << live.failure().reason;
  // The stale one is gone; this run's own is there.
  std::vector<std::string> entries = directory_entries(dir.path());
  ASSERT_EQ(entries.size(), 2u);
  std::string own = entries[0] == "rodeza0.g" ? entries[1] : entries[0];
  EXPECT_TRUE(std::regex_match(own, std::regex(R"(\.rodeza0\.g\.visor-gcode\.[A-Za-z0-9]{12}\.tmp)")))
      << own;

  // Another run at the same time leaves the live one alone.
  OutputFile other;
  ASSERT_TRUE(other.open(target));
  EXPECT_EQ(directory_entries(dir.path()).size(), 3u);
  other.discard();
  ASSERT_TRUE(live.write("G28\n", 4));
  ASSERT_TRUE(live.commit()) << live.failure().reason;
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(target), "G28\n");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
  // The temporary's mark stays behind with the temporary.
  EXPECT_LT(getxattr(target.c_str(), "user.visor-gcode.temporary", nullptr, 0), 0);
}

// What lies beside the target before a run, and whether the run's sweep
// removes it. Only a regular file of exactly our form that carries our mark,
// is the sweeping user's, has no other name and nobody locks is ours; what
// is not a regular file of that user is never even opened.
enum class HeldLock { none, flock, posix, ofd };

struct SweepCase {
  const char* name;
  const char* setup;  // shell: makes the entry |entry| in the directory
  const char* entry;
  bool removed;
  bool may_be_opened = true;
  HeldLock lock = HeldLock::none;  // held on the entry by another process
  const char* after = nullptr;     // shell, as root, once the directory is nobody's
};

#define OURS ".rodeza0.g.visor-gcode.3kQ9xZ81bT0p.tmp"
#define MARK "setfattr -n user.visor-gcode.temporary -v 1 "

const SweepCase sweep_cases[] = {
    {"ours, left by a killed run", "touch " OURS " && " MARK OURS, OURS, true},
    {"ours, write-only", "touch " OURS " && " MARK OURS " && chmod 200 " OURS, OURS, true},
    {"our form without our mark", "touch " OURS, OURS, false},
    {"a user's backup", "touch .rodeza0.g.backup.tmp && " MARK ".rodeza0.g.backup.tmp",
     ".rodeza0.g.backup.tmp", false},
    {"the old form", "touch .rodeza0.g.ABC123.tmp && " MARK ".rodeza0.g.ABC123.tmp",
     ".rodeza0.g.ABC123.tmp", false},
    {"eleven letters", "f=.rodeza0.g.visor-gcode.3kQ9xZ81bT0.tmp; touch $f && " MARK "$f",
     ".rodeza0.g.visor-gcode.3kQ9xZ81bT0.tmp", false},
    {"thirteen letters", "f=.rodeza0.g.visor-gcode.3kQ9xZ81bT0pq.tmp; touch $f && " MARK "$f",
     ".rodeza0.g.visor-gcode.3kQ9xZ81bT0pq.tmp", false},
    {"a sign among the letters", "f=.rodeza0.g.visor-gcode.3kQ9xZ81-T0p.tmp; touch $f && " MARK "$f",
     ".rodeza0.g.visor-gcode.3kQ9xZ81-T0p.tmp", false},
    {"another target's", "f=.other.g.visor-gcode.3kQ9xZ81bT0p.tmp; touch $f && " MARK "$f",
     ".other.g.visor-gcode.3kQ9xZ81bT0p.tmp", false},
    {"a directory", "mkdir " OURS " && " MARK OURS, OURS, false, false},
    {"a link to one of ours", "touch real && " MARK "real && ln -s real " OURS, OURS, false, false},
    {"a FIFO", "mkfifo " OURS, OURS, false, false},
    {"a device node", "mknod " OURS " c 1 3", OURS, false, false},
    {"a hard link to a user's file", "touch user.g && " MARK "user.g && ln user.g " OURS, OURS,
     false, false},
    {"another user's", "touch " OURS " && " MARK OURS, OURS, false, false, HeldLock::none,
     "chown root " OURS},
    {"under another's flock", "touch " OURS " && " MARK OURS, OURS, false, true, HeldLock::flock},
    {"under another's POSIX lock", "touch " OURS " && " MARK OURS, OURS, false, true,
     HeldLock::posix},
    {"under another's OFD lock", "touch " OURS " && " MARK OURS, OURS, false, true,
     HeldLock::ofd},
};

#undef OURS
#undef MARK

// Takes |lock| on the file open as |fd|, for a process other than the
// sweeping child: a POSIX lock is the test's own, an OFD or flock one its
// open file's, which the child's own opening does not share.
bool hold_lock(int fd, HeldLock lock) {
  struct flock whole {};
  whole.l_type = F_RDLCK;
  whole.l_whence = SEEK_SET;
  switch (lock) {
    case HeldLock::none: return true;
    case HeldLock::flock: return flock(fd, LOCK_SH | LOCK_NB) == 0;
    case HeldLock::posix: return fcntl(fd, F_SETLK, &whole) == 0;
    case HeldLock::ofd: return fcntl(fd, F_OFD_SETLK, &whole) == 0;
  }
  return false;
}

// The names that were opened in the directory watched as |watch|, as far
// as the events that came tell.
std::vector<std::string> opened_names(int watch) {
  std::vector<std::string> names;
  alignas(inotify_event) char events[4096];
  for (ssize_t length; (length = read(watch, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if ((event->mask & IN_OPEN) && event->len > 0) names.emplace_back(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  return names;
}

TEST(OutputFile, TheSweepRemovesOnlyTemporariesOfOurs) {
  // As a user without privileges, who owns the directory and its files:
  // root may open any file, so the write-only case would prove nothing.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the sweep as another user";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  {
    TempDir probe;
    if (test_support::run_shell(probe.path(), "touch p && setfattr -n user.p -v 1 p") != 0)
      GTEST_SKIP() << "the file system of " << probe.path() << " keeps no user attributes";
  }
  for (const SweepCase& c : sweep_cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.file("rodeza0.g");
    test_support::write_file(target, "previous");
    ASSERT_EQ(test_support::run_shell(dir.path(), std::string(c.setup) +
                                                      " && chown -hR nobody . && chmod 700 . && " +
                                                      (c.after ? c.after : "true")),
              0);
    int locked = -1;
    if (c.lock != HeldLock::none) {
      locked = ::open(dir.file(c.entry).c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(locked, 0);
      ASSERT_TRUE(hold_lock(locked, c.lock));
    }
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_OPEN), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
      OutputFile file;
      _exit(file.open(target) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> opened = opened_names(watch);
    close(watch);
    if (locked >= 0) close(locked);
    struct stat entry;
    EXPECT_EQ(lstat(dir.file(c.entry).c_str(), &entry) != 0, c.removed);
    if (!c.may_be_opened) {
      EXPECT_EQ(std::count(opened.begin(), opened.end(), c.entry), 0);
    }
    EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(target), "previous");
  }
}

bool no_serial_port(TargetKind kind) { return kind != TargetKind::serial_port; }

// A serial port is told by sysfs, never by opening it. The device node is
// the null device's numbers under a made-up name; the sysfs tree is made up
// too, and says what the numbers are.
TEST(OutputFile, AHardwareTerminalIsRefusedUnopenedAndOtherTerminalsAreFed) {
  struct TerminalCase {
    const char* name;
    const char* sysfs;  // shell, in the made-up sysfs root
    bool refused;
  };
  const TerminalCase cases[] = {
      {"USB serial adapter",
       "mkdir -p devices/usb1/tty/ttyUSB0 class/tty/ttyUSB0/device dev/char &&"
       " ln -s ../../devices/usb1/tty/ttyUSB0 dev/char/1:3",
       true},
      {"terminal without hardware",
       "mkdir -p devices/virtual/tty/ttyUSB0 class/tty/ttyUSB0 dev/char &&"
       " ln -s ../../devices/virtual/tty/ttyUSB0 dev/char/1:3",
       false},
      {"not in sysfs", "true", false},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (test_support::run_shell(dir.path(), "mknod ttyUSB0 c 1 3") != 0)
      GTEST_SKIP() << "cannot make a device node here (needs root)";
    ASSERT_EQ(test_support::run_shell(dir.path(), "mkdir sys && cd sys && " + std::string(c.sysfs)),
              0);
    OutputFile file;
    bool opened = file.open(dir.file("ttyUSB0"), no_serial_port, dir.file("sys"));
    EXPECT_EQ(opened, !c.refused) << file.failure().reason;
    if (c.refused) {
      EXPECT_EQ(file.failure().step, TargetStep::kind_refused);
      EXPECT_EQ(file.failure().kind, TargetKind::serial_port);
    } else {
      EXPECT_EQ(file.device(), dir.file("ttyUSB0"));
      ASSERT_TRUE(file.write("G90\n", 4));
      EXPECT_TRUE(file.commit()) << file.failure().reason;
    }
  }
}

TEST_F(NamedTemporary, TheTemporaryNameFitsBesideTheLongestName) {
  // 255 bytes, the usual limit, with a two-byte letter where the cut falls.
  std::string name = std::string(242, 'v') + "\xC3\xA9" + std::string(9, 'v') + ".g";
  ASSERT_EQ(name.size(), 255u);
  std::string target = dir.file(name);
  test_support::write_file(target, "previous");
  OutputFile file;
  ASSERT_TRUE(file.open(target)) << file.failure().reason;
  for (const std::string& entry : directory_entries(dir.path())) {
    EXPECT_LE(entry.size(), 255u);
    // Never cut inside the letter: some file systems refuse broken UTF-8.
    if (entry != name) {
      EXPECT_EQ(entry.find("\xC3"), std::string::npos) << entry;
    }
  }
  ASSERT_TRUE(file.write("G90\n", 4));
  ASSERT_TRUE(file.commit()) << file.failure().reason;
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(target), "G90\n");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{name});
}

TEST(OutputFile, AStopBeforeTheFileIsInPlaceCancelsIt) {
  // In a child: the stop request cannot be taken back in this process.
  TempDir dir;
  std::string target = dir.file("rodeza0.g");
  test_support::write_file(target, "previous");
  EXPECT_EXIT(
      {
        install_stop_signals();
        OutputFile file;
        bool ok = file.open(target) && file.write("G90\n", 4);
        raise(SIGTERM);  // during the final flush, as far as the file can tell
        ok = ok && !file.commit() && file.cancelled();
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(target), "previous");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

}  // namespace
}  // namespace platform
