#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Whether the character device |device| is a terminal with hardware behind
// it (a serial port, a USB serial adapter): one whose class/tty/NAME in the
// sysfs tree at |sysfs_root| has a "device". Asked of sysfs, never by
// opening the device: opening a printer's port resets the printer.
bool is_hardware_terminal(const std::string& sysfs_root, dev_t device);

}  // namespace platform
