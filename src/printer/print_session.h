#pragma once

#include <cstdint>
#include <string>

#include "printer/print_clock.h"
#include "printer/print_control.h"
#include "printer/print_lines.h"
#include "printer/print_observer.h"
#include "printer/print_timings.h"
#include "printer/serial_link.h"

// The host side of the firmware's line protocol: numbered lines in flight
// (one, or as many as an ADVANCED_OK firmware has room for), resends from
// a history, probes after a silence, a pause that parks, cancel and
// switch-off.
namespace printer {

enum class PrintResult { printed, cancelled, failed };

struct PrintOutcome {
  PrintResult result = PrintResult::failed;
  // French (ISO-8859-1): what happened, for the user; empty once printed.
  std::string message;
  // The printer's own line when it stopped the print, as it came.
  std::string printer_said;
  // File line number where the print stopped: the line in flight, or else
  // the last one acknowledged (0: no line of the file was sent, or the
  // whole file was printed). Then the last line acknowledged (0: none), and
  // how many of the file's lines were acknowledged.
  std::uint64_t stopped_at_file_line = 0;
  std::uint64_t last_acknowledged_file_line = 0;
  std::uint64_t acknowledged_lines = 0;
  // The printer never answered at the start.
  bool never_answered = false;
  // The port was lost (end of file, read or write error).
  bool link_lost = false;
  // Heaters, fan and motors were switched off and the printer acknowledged
  // it (after a cancel or a failure; false after a whole print).
  bool switched_off = false;
};

// How the port is named in messages ("l'imprimante ne répond pas sur X à N
// bauds").
struct PortLabel {
  std::string name;
  unsigned baud = 115200;
};

// Runs a whole print on an opened port: waits for the board, synchronises
// the line numbers, streams |source|, and after a cancel or a failure on a
// working port switches heaters, fan and motors off.
PrintOutcome run_print(SerialLink& link, PrintLines& source, PrintControl& control,
                       PrintObserver& observer, const PrintTimings& timings,
                       const PrintClock& clock, const PortLabel& port);

}  // namespace printer
