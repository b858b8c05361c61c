#pragma once

#include <string>

#include "platform/serial/serial_port.h"
#include "printer/serial_link.h"

namespace front {

// The printer's link over the system's serial port. Its waits also end when
// a key waits on the console, when |watch_console| says a screen reads keys.
class PortLink final : public printer::SerialLink {
 public:
  explicit PortLink(platform::SerialPort& port) : port_(port) {}

  bool write_all(std::string_view bytes) override;
  printer::ReadStatus read_some(std::string& into, std::chrono::milliseconds timeout) override;

  void watch_console(bool watch) { watch_console_ = watch; }
  // Why the port was lost, when a read or write failed with a reason.
  std::string error() const;

 private:
  platform::SerialPort& port_;
  bool watch_console_ = false;
  platform::PortFailure failure_;
};

}  // namespace front
