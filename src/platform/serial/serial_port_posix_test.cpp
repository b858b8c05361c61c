/*
 * Drives SerialPort against real pseudo-terminals: the port opens the slave side while the test
 * plays the printer on the master side. The fixture sends lock files to a temporary directory, and
 * the tests look both at the PortFailure reported and at what stays behind, such as lock files,
 * flock() and terminal modes. Where a dead owner, another standard input or another user is
 * needed, a child is forked; those that run checks answer through their exit status, which the
 * parent compares. The port list is tested apart, on a made-up tree of plain files.
 */
#include "platform/serial/serial_port.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using platform::PortFailure;
using platform::PortFileKind;
using platform::PortStep;
using platform::SerialPort;
using test_support::TempDir;

// The master side of a pseudo-terminal: the printer's end in these tests.
class PseudoTerminal {
 public:
  // The slave's name stays empty when the master cannot be opened, granted or unlocked. ptsname()
  // may reuse its buffer on the next call, so the name is copied: one test holds two terminals at
  // once.
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
      slave_ = ptsname(master_);
  }
  ~PseudoTerminal() { close_master(); }
  // Closing the master is the unplug or the hang-up as the slave sees it. The -1 keeps the
  // destructor from closing the same number again, which by then may belong to another file.
  void close_master() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  int master() const { return master_; }
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

// Every test locks in a directory of its own, never the system's.
class SerialPortTest : public ::testing::Test {
 protected:
  // The setting is global to the process, and a forked child inherits it.
  void SetUp() override { platform::set_serial_lock_directory(locks_.path()); }
  void TearDown() override { platform::set_serial_lock_directory(""); }
  // Must follow the naming in SerialLock: /dev/pts/3 gives LCK..pts_3. The substr() throws on a
  // name shorter than five characters, so the slave must exist.
  std::string lock_for(const std::string& slave) {
    std::string name = slave.substr(5);  // past "/dev/"
    for (char& c : name)
      if (c == '/') c = '_';
    return locks_.file("LCK.." + name);
  }
  TempDir locks_;
  TempDir files_;
};

// The missing name stops at the path lookup, and the file, fifo and folder at the check of their
// kind, all before a lock is taken. Only /dev/null gets as far as being locked and opened, so it
// is the case that proves the lock is given back.
TEST_F(SerialPortTest, RefusesWhatIsNotASerialPort) {
  test_support::write_file(files_.file("plain"), "G28\n");
  ASSERT_EQ(mkfifo(files_.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(files_.file("folder").c_str(), 0700), 0);
  struct Case {
    std::string path;
    PortStep step;
    // The same default as in PortFailure, so the rows without a kind also check that open() left
    // it alone.
    PortFileKind kind = PortFileKind::special;
  } cases[] = {
      {files_.file("missing"), PortStep::missing},
      {files_.file("plain"), PortStep::not_a_device, PortFileKind::regular_file},
      {files_.file("fifo"), PortStep::not_a_device, PortFileKind::fifo},
      {files_.file("folder"), PortStep::not_a_device, PortFileKind::directory},
      // A character device that is no terminal.
      {"/dev/null", PortStep::not_a_terminal},
  };
  for (const Case& c : cases) {
    SerialPort port;
    PortFailure failure;
    EXPECT_FALSE(port.open(c.path, 115200, failure)) << c.path;
    EXPECT_EQ(failure.step, c.step) << c.path;
    EXPECT_EQ(failure.kind, c.kind) << c.path;
    EXPECT_EQ(failure.name, c.path);
    EXPECT_FALSE(port.is_open());
  }
  // A refusal leaves no lock behind.
  EXPECT_TRUE(test_support::directory_entries(locks_.path()).empty());
}

TEST_F(SerialPortTest, LocksThePortWithItsPidAndGivesTheLockBack) {
  PseudoTerminal printer;
  ASSERT_FALSE(printer.slave().empty());
  PortFailure failure;
  {
    SerialPort port;
    ASSERT_TRUE(port.open(printer.slave(), 115200, failure)) << failure.reason;
    std::string lock = test_support::read_file(lock_for(printer.slave()));
    // The PID padded with spaces to ten characters, and a newline.
    EXPECT_EQ(lock.size(), 11u);
    EXPECT_EQ(std::atoi(lock.c_str()), getpid());

    SerialPort second;
    // The lock's owner is this very process, which is alive, and that gets no exception. The
    // refused port never recorded a lock path, so its destructor leaves the first port's file in
    // place.
    EXPECT_FALSE(second.open(printer.slave(), 115200, failure));
    EXPECT_EQ(failure.step, PortStep::locked);
  }
  EXPECT_FALSE(test_support::file_exists(lock_for(printer.slave())));
}

// Printer hosts hold their port with flock() alone. A held port is refused
// naming its holder, before its modes or its exclusive flag are touched:
// a new rate would break the other host's link. An open port holds one.
TEST_F(SerialPortTest, APortAnotherProgramHoldsWithFlockIsLeftAlone) {
  PseudoTerminal printer;
  ASSERT_FALSE(printer.slave().empty());
  // A flock() belongs to the open file, not to the process, so this separate open conflicts with
  // the port's own just as another program's would.
  const int other = ::open(printer.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(other, &modes), 0);
  // Both differ from what open() would set, 115200 and no ICANON, so a port configured before the
  // flock() check would show below.
  cfsetspeed(&modes, B9600);
  modes.c_lflag |= ICANON;
  ASSERT_EQ(tcsetattr(other, TCSANOW, &modes), 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

  SerialPort port;
  PortFailure failure;
  EXPECT_FALSE(port.open(printer.slave(), 115200, failure));
  EXPECT_EQ(failure.step, PortStep::locked);
  EXPECT_EQ(failure.holder_pid, getpid());
  EXPECT_FALSE(failure.holder_name.empty());
  termios after{};
  ASSERT_EQ(tcgetattr(other, &after), 0);
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  int exclusive = 1;
  // A kernel or emulator without this call skips the check instead of failing it.
  if (ioctl(other, TIOCGEXCL, &exclusive) == 0) {
    EXPECT_EQ(exclusive, 0);
  }
  // The lock file is taken before the device is opened, so this refusal has to remove it again.
  EXPECT_FALSE(test_support::file_exists(lock_for(printer.slave())));

  ASSERT_EQ(flock(other, LOCK_UN), 0);
  ASSERT_TRUE(port.open(printer.slave(), 115200, failure)) << failure.reason;
  // The port now holds the flock() itself; closing its descriptor lets it go.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  port.close();
  EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(SerialPortTest, ALockFileNamesItsOwner) {
  PseudoTerminal printer;
  // The parent is a living process other than this one, so the lock cannot pass for stale or for
  // our own.
  test_support::write_file(lock_for(printer.slave()),
                           std::string(10 - std::to_string(getppid()).size(), ' ') +
                               std::to_string(getppid()) + "\n");
  SerialPort port;
  PortFailure failure;
  EXPECT_FALSE(port.open(printer.slave(), 115200, failure));
  EXPECT_EQ(failure.step, PortStep::locked);
  EXPECT_EQ(failure.holder_pid, getppid());
}

TEST_F(SerialPortTest, NamesTheLockAfterTheDeviceALinkLeadsTo) {
  PseudoTerminal printer;
  std::string link = files_.file("usb-Printer-if00");
  ASSERT_EQ(symlink(printer.slave().c_str(), link.c_str()), 0);
  SerialPort by_link;
  PortFailure failure;
  ASSERT_TRUE(by_link.open(link, 115200, failure)) << failure.reason;
  EXPECT_TRUE(test_support::file_exists(lock_for(printer.slave())));
  SerialPort by_device;
  // Both names resolve to the same device and so to the same lock file, which by_link still holds.
  EXPECT_FALSE(by_device.open(printer.slave(), 115200, failure));
}

TEST_F(SerialPortTest, ReplacesALockWhoseOwnerIsGoneButNotALiveOne) {
  PseudoTerminal printer;
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Until it is reaped, an ended child is a zombie that kill(pid, 0) still finds, and its lock
  // would count as held.
  waitpid(gone, nullptr, 0);
  struct Case {
    pid_t owner;
    bool opens;
  } cases[] = {{gone, true}, {getppid(), false}};
  for (const Case& c : cases) {
    std::string number = std::to_string(c.owner);
    test_support::write_file(lock_for(printer.slave()),
                             std::string(10 - number.size(), ' ') + number + "\n");
    SerialPort port;
    PortFailure failure;
    // For the dead owner the first attempt finds the file, removes it as stale, and the second one
    // places ours. The port's destructor removes that before the next pass writes its own.
    EXPECT_EQ(port.open(printer.slave(), 115200, failure), c.opens) << c.owner << ": " << failure.reason;
  }
}

TEST_F(SerialPortTest, SetsAnyRateTheDriverTakes) {
  // 250000 has no B constant and needs the kernel's call for any rate; the other two also work
  // through the classic call. Success means the rate was read back as asked.
  for (int baud : {115200, 250000, 9600}) {
    PseudoTerminal printer;
    SerialPort port;
    PortFailure failure;
    bool opened = port.open(printer.slave(), baud, failure);
#if VISOR_GCODE_EMULATED
    // The emulator passes no call for any rate on: only the rates that have
    // a constant, and a clear refusal of the others.
    if (baud == 250000) {
      EXPECT_FALSE(opened);
      // Unknown when the call to read the modes is missing and the rate has no constant; refused
      // when setting it fails or another rate is read back.
      EXPECT_TRUE(failure.step == PortStep::rate_unknown || failure.step == PortStep::rate_refused);
      EXPECT_EQ(failure.baud, 250000);
      continue;
    }
#endif
    EXPECT_TRUE(opened) << baud << ": " << failure.reason;
  }
}

TEST_F(SerialPortTest, ReadsWhatComesTimesOutAndSeesTheUnplug) {
  PseudoTerminal printer;
  SerialPort port;
  PortFailure failure;
  ASSERT_TRUE(port.open(printer.slave(), 115200, failure)) << failure.reason;
  char buffer[64];
  std::size_t length = 0;
  // With the console unwatched, the test's own standard input cannot end the wait early.
  EXPECT_EQ(port.read_some(buffer, sizeof buffer, length, 20, false, failure),
            SerialPort::ReadStatus::timeout);
  ASSERT_EQ(write(printer.master(), "ok\n", 3), 3);
  // The bytes are already on their way, so the ten seconds are only an upper limit.
  EXPECT_EQ(port.read_some(buffer, sizeof buffer, length, 10000, false, failure),
            SerialPort::ReadStatus::data);
  EXPECT_EQ(std::string(buffer, length), "ok\n");

  ASSERT_TRUE(port.write_all("N1 M105*38\n", 11, failure)) << failure.reason;
  char sent[64];
  ssize_t got = read(printer.master(), sent, sizeof sent);
  // Eleven bytes, unchanged: with output processing left on, the newline could arrive as a
  // carriage return and a newline.
  EXPECT_EQ(std::string(sent, got > 0 ? static_cast<std::size_t>(got) : 0), "N1 M105*38\n");

  printer.close_master();
  // After the hang-up poll() reports at once, and the read gives either an end or EIO; both count
  // as closed.
  EXPECT_EQ(port.read_some(buffer, sizeof buffer, length, 10000, false, failure),
            SerialPort::ReadStatus::closed);
}

// A closed terminal stays readable and gives nothing: a wait that kept
// watching it would wake at once, again and again, and spin a core for the
// hours a print goes on. After the hang-up the waits last their time.
TEST_F(SerialPortTest, AHungUpTerminalNoLongerWakesTheWaits) {
  PseudoTerminal printer;
  PseudoTerminal terminal;
  ASSERT_FALSE(printer.slave().empty());
  ASSERT_FALSE(terminal.slave().empty());
  // Opened so that it does not become the controlling terminal, whose hang-up would send SIGHUP.
  const int input = ::open(terminal.slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(input, 0);
  // In a child of its own, whose standard input becomes the terminal. The
  // window closes once no process holds the master side.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The fork copied the master's descriptor; left open here, it would keep the terminal from
    // hanging up when the parent closes its own.
    terminal.close_master();
    if (dup2(input, 0) < 0) _exit(100);
    ::close(input);
    SerialPort port;
    PortFailure failure;
    if (!port.open(printer.slave(), 115200, failure)) _exit(101);
    pollfd hang_up{0, POLLIN, 0};
    // The count starts only once the hang-up has arrived, so that all five waits run against a
    // closed terminal.
    if (poll(&hang_up, 1, 60000) != 1 || !(hang_up.revents & POLLHUP)) _exit(103);
    int woken = 0;
    for (int wait = 0; wait < 5; ++wait) {
      char buffer[64];
      std::size_t length = 0;
      SerialPort::ReadStatus status = port.read_some(buffer, sizeof buffer, length, 20, true, failure);
      if (status == SerialPort::ReadStatus::woken) ++woken;
      else if (status != SerialPort::ReadStatus::timeout) _exit(102);
    }
    // Codes 0 to 5 are the number of woken waits, and those from 100 on are failures. A terminal
    // still watched would give 5; one dropped after the first wait gives 1.
    _exit(woken);
  }
  ::close(input);
  terminal.close_master();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_LT(WEXITSTATUS(status), 100) << "the child could not set itself up";
  // The first wait may be the one that sees the hang-up.
  EXPECT_LE(WEXITSTATUS(status), 1) << "waits woken by the closed terminal";
}

TEST_F(SerialPortTest, APortTheUserMayNotOpenPointsToTheDialoutGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  PseudoTerminal printer;
  ASSERT_EQ(chmod(printer.slave().c_str(), 0600), 0);
  // The other user must be able to create a lock file here, or open() would stop at lock_failed
  // before it reached the device.
  ASSERT_EQ(chmod(locks_.path().c_str(), 01777), 0);
  pid_t child = fork();
  // The groups go before the user, since after setuid() the process may no longer change them. The
  // exit status is 2 when the switch fails, 1 for a wrong outcome and 0 for the expected refusal.
  if (child == 0) {
    // Another user, as a member of no group that may open the port.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    SerialPort port;
    PortFailure failure;
    bool opened = port.open(printer.slave(), 115200, failure);
    _exit(!opened && failure.step == PortStep::no_permission ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The refused user's lock is gone with the refusal.
  EXPECT_TRUE(test_support::directory_entries(locks_.path()).empty());
}

TEST(SerialPortList, FindsLinksWithTheirDevicesAndTheUsbPortsOfATree) {
  TempDir root;
  for (const char* folder : {"/dev", "/dev/serial", "/dev/serial/by-id"})
    ASSERT_EQ(mkdir((root.path() + folder).c_str(), 0755), 0);
  // Empty files will do, as the search reads only names. ttyS0 and sda are there to be left out.
  for (const char* device : {"ttyUSB0", "ttyACM1", "ttyS0", "sda"})
    test_support::write_file(root.path() + "/dev/" + device, "");
  ASSERT_EQ(symlink("../../ttyUSB0", (root.path() + "/dev/serial/by-id/usb-Magis-if00").c_str()),
            0);
  std::vector<platform::FoundSerialPort> found = platform::find_serial_ports(root.path());
  // ttyUSB0 counts twice, through its link and as itself. The nodes are sorted, so ttyACM1 stands
  // before it.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].path, "/dev/serial/by-id/usb-Magis-if00");
  EXPECT_EQ(found[0].device, "/dev/ttyUSB0");
  EXPECT_EQ(found[1].path, "/dev/ttyACM1");
  EXPECT_EQ(found[2].path, "/dev/ttyUSB0");
  // A root that does not exist gives an empty list, not an error.
  EXPECT_TRUE(platform::find_serial_ports(root.file("nothing")).empty());
}

}  // namespace
