#pragma once

#include <string>

// What the system tells of a serial port that could not be had or used,
// for the caller to put in words.
namespace platform {

enum class PortStep {
  none,
  missing,           // the name leads to nothing: no printer plugged in there
  unreachable,       // the name cannot be followed or looked at
  not_a_device,      // a file of another kind: see PortFailure::kind
  not_a_terminal,    // a device, but no terminal
  not_a_port_name,   // Windows: neither COMn nor \\.\COMn
  own_terminal,      // the terminal this program runs in
  lock_failed,       // no lock file could be made in PortFailure::directory
  locked,            // a living program holds its lock, or the device says busy
  in_use,            // Windows: another program has it open
  no_permission,
  gone_when_opened,  // found, then nothing there when opened
  open_failed,
  settings_refused,  // its modes cannot be read or set
  rate_unknown,      // the system has no way to set PortFailure::baud
  rate_refused,      // the driver refused or rounded PortFailure::baud
  write_stalled,     // bytes stopped draining: the device is gone
  write_failed,
  wait_failed,
  read_failed,
};

// What a name that is no device names.
enum class PortFileKind { directory, fifo, regular_file, special };

struct PortFailure {
  PortStep step = PortStep::none;
  std::string name = {};  // the port as the user gave it
  // The system's text for the failure, in the user's language; empty when
  // the step is no system call or only system_code is known.
  std::string reason = {};
  unsigned long system_code = 0;  // the error's number, where its text was not asked for
  int baud = 0;                   // for the rate steps
  PortFileKind kind = PortFileKind::special;  // for not_a_device
  std::string directory = {};     // for lock_failed
  // For locked: the process that holds the port, where the system shows
  // it (0: unknown), and its command name (the process's own bytes).
  long holder_pid = 0;
  std::string holder_name = {};
};

}  // namespace platform
