#pragma once

#include <cstdint>
#include <string>

#include "printer/print_observer.h"

namespace front {

// What the print's progress line shows.
struct PrintStatus {
  std::uint64_t acknowledged_lines = 0;
  std::uint64_t total_lines = 0;
  std::uint64_t layer = 0;
  std::uint64_t layers = 0;
  printer::Temperatures temperatures;
  int speed_percent = 100;
  bool paused = false;
  bool heating = false;
  double seconds_left = -1;  // negative: not known yet
};

// Whether the progress line carries the temperatures and the speed factor,
// or leaves them to a row of their own (printer_state_text).
enum class PrinterState { in_line, apart };

// "ligne 1234/4116329 (0,0 %) - couche 3/486 - buse 200/200 °C - plateau
// 60/60 °C - vitesse 120 % - reste 11 h 40 min - fin vers 09:37"
// (ISO-8859-1; the speed only when it is not 100 %), shorter than |columns|
// so that it never reaches the last column, where terminals wrap. When room
// runs out the end time goes first, then the layer, the bed, the speed, the
// time left and the nozzle; the line's count stays.
std::string print_progress_line(const PrintStatus& status, int columns,
                                PrinterState printer = PrinterState::in_line);

// "buse 200/200 °C - plateau 60/60 °C - vitesse 100 %", "chauffe" for
// "buse" during a heating wait; the speed always.
std::string printer_state_text(const PrintStatus& status);

}  // namespace front
