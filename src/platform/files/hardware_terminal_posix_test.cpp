#include "platform/files/hardware_terminal_posix.h"

#include <string>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include "test_support.h"

namespace platform {
namespace {

// Told from a made-up sysfs tree and process status, by numbers alone: no
// device is made or opened. In the tree, ttyS0 (4:64) and ttyUSB0 (188:0)
// have hardware behind them, tty0 (4:0) is a virtual terminal; pseudo-
// terminals (136:N) are not in sysfs.
TEST(TerminalBehind, TheConsoleAndTheTerminalOnASerialLineAreToldApart) {
  const std::string tree =
      "mkdir -p class/tty/tty0 class/tty/ttyS0/device class/tty/ttyUSB0/device"
      " class/tty/console dev/char devices/virtual/tty/tty0 devices/platform/tty/ttyS0"
      " devices/usb1/tty/ttyUSB0 && ln -s ../../devices/platform/tty/ttyS0 dev/char/4:64 &&"
      " ln -s ../../devices/virtual/tty/tty0 dev/char/4:0 &&"
      " ln -s ../../devices/usb1/tty/ttyUSB0 dev/char/188:0";
  const std::string own = "4242 (visor-gcode) S 1 4242 4242 ";
  const dev_t console = makedev(5, 1), controlling = makedev(5, 0);
  struct Case {
    const char* name;
    std::string active;  // the console's active lines; none when empty
    std::string status;  // the process's status
    dev_t device;
    TerminalBehind behind;
  };
  const Case cases[] = {
      {"console on a virtual terminal", "tty0\n", own + "0", console, TerminalBehind::other},
      {"console on a serial line", "ttyS0\n", own + "0", console, TerminalBehind::serial_line},
      {"console on both", "tty0 ttyS0\n", own + "0", console, TerminalBehind::serial_line},
      {"console, sysfs silent", "", own + "0", console, TerminalBehind::other},
      {"terminal on a serial line", "tty0\n", own + "1088 0", controlling,
       TerminalBehind::serial_line},
      {"terminal on a pseudo-terminal", "ttyS0\n", own + "34819 0", controlling,
       TerminalBehind::other},
      {"no controlling terminal", "ttyS0\n", own + "0 -1", controlling, TerminalBehind::other},
      {"terminal that is the console on a serial line", "ttyS0\n", own + "1281 0", controlling,
       TerminalBehind::serial_line},
      // The command's name may hold anything; the fields count from its end.
      {"a name that looks like fields", "tty0\n", "4242 (a) S 1 1 1 1088) S 1 1 1 34819 0",
       controlling, TerminalBehind::other},
      {"a serial port by its own numbers", "tty0\n", own + "0", makedev(4, 64),
       TerminalBehind::serial_port},
      {"a USB serial adapter", "tty0\n", own + "0", makedev(188, 0), TerminalBehind::serial_port},
      {"a virtual terminal", "ttyS0\n", own + "0", makedev(4, 0), TerminalBehind::other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    ASSERT_EQ(test_support::run_shell(dir.path(), "mkdir sys && cd sys && " + tree), 0);
    if (!c.active.empty()) test_support::write_file(dir.file("sys/class/tty/console/active"), c.active);
    test_support::write_file(dir.file("stat"), c.status + " 0 0 0\n");
    EXPECT_EQ(terminal_behind({dir.file("sys"), dir.file("stat")}, c.device), c.behind);
  }
}

}  // namespace
}  // namespace platform
