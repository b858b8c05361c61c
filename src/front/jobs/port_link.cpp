/*
 * Adapts the platform's serial port to the link the print session talks to, translating read
 * results and timeouts. Reads and writes share failure_, which error() later puts into words.
 */
#include "front/jobs/port_link.h"

#include <algorithm>

#include "front/jobs/port_messages.h"

namespace front {

std::string PortLink::error() const {
  // Empty while no step has failed, so a closed link may come without a reason.
  return failure_.step == platform::PortStep::none ? std::string() : port_failure_text(failure_);
}

bool PortLink::write_all(std::string_view bytes) {
  return port_.write_all(bytes.data(), bytes.size(), failure_);
}

printer::ReadStatus PortLink::read_some(std::string& into, std::chrono::milliseconds timeout) {
  char buffer[4096];
  std::size_t length = 0;
  // A negative wait becomes 0 and a huge one stops at 1 << 30 ms, about 12 days, so the cast to
  // int cannot overflow.
  int timeout_ms = static_cast<int>(std::clamp<long long>(timeout.count(), 0, 1 << 30));
  switch (port_.read_some(buffer, sizeof buffer, length, timeout_ms, watch_console_, failure_)) {
    case platform::SerialPort::ReadStatus::data:
      into.append(buffer, length);
      return printer::ReadStatus::data;
    case platform::SerialPort::ReadStatus::timeout:
      return printer::ReadStatus::timed_out;
    case platform::SerialPort::ReadStatus::woken:
      return printer::ReadStatus::woken;
    // Both end as closed for the session; only failure_ can tell them apart.
    case platform::SerialPort::ReadStatus::closed:
    case platform::SerialPort::ReadStatus::failed:
      break;
  }
  return printer::ReadStatus::closed;
}

}  // namespace front
