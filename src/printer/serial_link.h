#pragma once

#include <chrono>
#include <string>
#include <string_view>

// What the printer's line protocol needs of a port: bytes out, bytes in with
// a deadline. The port itself (opening, locking, baud rate) lives below.
namespace printer {

enum class ReadStatus {
  data,       // at least one byte was appended
  timed_out,  // nothing came before the timeout
  woken,      // a key or a stop request cut the wait short: poll the control
  closed,     // end of file or a read error: the port is gone
};

class SerialLink {
 public:
  // Writes every byte; false once the port is gone.
  virtual bool write_all(std::string_view bytes) = 0;
  // Appends what arrived to |into|, waiting at most |timeout| for the first
  // byte. Returns at once with what is already there.
  virtual ReadStatus read_some(std::string& into, std::chrono::milliseconds timeout) = 0;

 protected:
  ~SerialLink() = default;
};

}  // namespace printer
