#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial/port_failure.h"

// A serial port to a printer, opened raw for one program alone. Every
// failure comes back in |failure|: the step, and the system's reason.
namespace platform {

class SerialPort {
 public:
  SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;
  ~SerialPort();  // closes the port and gives its lock back

  // |name| as the user gave it: a device path (links followed) on Linux,
  // COMn or \\.\COMn on Windows. The port is locked for this program, then
  // opened raw, 8N1, without flow control, at |baud| bits a second.
  bool open(const std::string& name, int baud, PortFailure& failure);

  bool write_all(const char* bytes, std::size_t length, PortFailure& failure);

  enum class ReadStatus {
    data,      // |length| bytes were read
    timeout,   // nothing came in |timeout_ms|
    woken,     // a stop request, or a key waits on the console
    closed,    // the device went away (unplugged)
    failed,    // a read error; |failure| says which
  };
  // Waits up to |timeout_ms| for bytes without spinning; returns as soon as
  // some are there, or a stop request or (with |watch_console|) a key
  // comes in.
  ReadStatus read_some(char* buffer, std::size_t capacity, std::size_t& length,
                       int timeout_ms, bool watch_console, PortFailure& failure);

  // Closes the port and gives its lock back, before the process ends by a
  // signal (no destructor runs then).
  void close();
  bool is_open() const;
  // The name as given, for messages.
  const std::string& name() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// One port found on the system, for --ports and --print auto.
struct FoundSerialPort {
  std::string path;    // what to pass to --print
  std::string device;  // the device it names, when |path| is a link
};

// The ports found under |root| (the system's own when empty; tests pass a
// made-up tree). Linux: /dev/serial/by-id/*, /dev/ttyUSB*, /dev/ttyACM*.
// Windows: the system's list of COM ports, |root| unused.
std::vector<FoundSerialPort> find_serial_ports(const std::string& root);

// For tests: where lock files go instead of the system's lock directory.
void set_serial_lock_directory(const std::string& directory);

}  // namespace platform
