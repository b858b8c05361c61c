#pragma once

#include <chrono>
#include <cstddef>

// Every wait and limit of the session, so that tests can change them. The
// defaults are what boards of this kind need.
namespace printer {

struct PrintTimings {
  using ms = std::chrono::milliseconds;
  // After opening: how long a resetting board takes to print its banner.
  ms banner_wait{3000};
  // A board that did not reset is probed with a numbered M110 this often;
  // without an answer this long after the opening (the banner's wait
  // included), the printer does not answer.
  ms probe_interval{2000};
  ms probe_total{10000};
  // No acknowledgement for this long in a heating wait (its temperature
  // lines count as answers): send M105.
  ms silence{30000};
  // Elsewhere the printer answers each line at once, says busy this often
  // while a command holds it, or is running the moves it has taken: a
  // silence longer than both, by this margin, is a lost answer.
  ms keepalive{2000};
  ms silence_margin{1500};
  // That many M105 in a row without an answer, and nothing heard for this
  // long: the printer is gone.
  int silence_tries = 5;
  ms gone_silent{45000};
  // That many resend requests in a row for one line: the link is too bad.
  int resend_failures = 10;
  // Lines kept for resend requests; at least 1,000.
  std::size_t history_lines = 1024;
  // After M108 in a heating wait: how long the wait may go on before the
  // user is told that the firmware only reads it once the wait is over.
  ms heating_interrupt_grace{5000};
  // After a cancel or a failure, how long a switch-off command may wait for
  // its acknowledgement (one lost answer is skipped, a second ends it).
  ms switch_off_wait{10000};
  // The longest wait on the port while nothing is due, so that the control
  // is polled even where the port cannot be woken.
  ms control_poll{1000};
  // The board's receive buffer: bytes beyond it are lost, so the lines in
  // flight stay under it by a byte.
  std::size_t receive_buffer_bytes = 128;
  // While paused, a command this often keeps the motors from the idle
  // timeout that would lose their position.
  ms motors_keepalive{30000};
};

}  // namespace printer
