#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Whether the character device |device| is a terminal with hardware behind
// it (a serial port, a USB serial adapter): one whose class/tty/NAME in the
// sysfs tree at |sysfs_root| has a "device". Asked of sysfs, never by
// opening the device: opening a printer's port resets the printer.
bool is_hardware_terminal(const std::string& sysfs_root, dev_t device);

// Where the facts about terminals are read; tests give made-up ones.
struct TerminalFactSources {
  std::string sysfs_root = "/sys";
  std::string own_status = "/proc/self/stat";  // names the controlling terminal
};

enum class TerminalBehind {
  other,        // no terminal, or one without hardware (a pseudo-terminal)
  serial_port,  // a terminal with hardware behind it, by its own numbers
  // The console (5:1) or the process's terminal (5:0) while it is one
  // with hardware behind it: what it leads to changes with the system.
  serial_line,
};

// What is behind the character device |device|, told without opening it:
// for the console, the lines sysfs lists as active; for /dev/tty, the
// controlling terminal that the process's status names.
TerminalBehind terminal_behind(const TerminalFactSources& sources, dev_t device);

}  // namespace platform
