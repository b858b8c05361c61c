#pragma once

#include <cstdint>
#include <string_view>

#include "printer/print_observer.h"

// One line from the printer, read defensively: whatever it holds, it gets a
// kind, and a line that is not understood is |other|.
namespace printer {

enum class ReplyKind {
  ok,           // acknowledgement (may carry a line number or temperatures)
  resend,       // "Resend: n" / "rs n" with a well-formed number
  busy,         // "echo:busy: processing", "busy: paused for user"
  temperature,  // a temperature report on its own
  wait,         // the idle printer's "wait"
  start,        // the board has (re)started
  error,        // an error the protocol recovers from
  fatal,        // the firmware has stopped the print
  other,
};

struct PrinterReply {
  ReplyKind kind = ReplyKind::other;
  // The line number of a resend request, of an ok that names one, or the
  // last line taken that an error names.
  bool has_number = false;
  std::uint64_t number = 0;
  bool has_temperatures = false;
  Temperatures temperatures;
  // ADVANCED_OK's free room at the moment of the ok: command buffer slots
  // (B) and planner blocks (P), only when both are well-formed.
  bool has_room = false;
  std::uint64_t buffer_free = 0, planner_free = 0;
};

PrinterReply read_reply(std::string_view line);

// Reads "T:200.0 /200.0 B:60.0 /60.0" wherever it stands in |line|; keeps
// what it finds in |into|. False when there is no nozzle temperature.
bool read_temperatures(std::string_view line, Temperatures& into);

}  // namespace printer
