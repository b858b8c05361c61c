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
  bool paused = false;
  bool heating = false;
  double seconds_left = -1;  // negative: not known yet
};

// "ligne 1234/4116329 (0,0 %) - couche 3/486 - buse 200/200 °C - reste
// 11 h 40 min - fin vers 09:37" (ISO-8859-1), shorter than |columns| so that
// it never reaches the last column, where terminals wrap: the end time goes
// first when room runs out, then the time left, the temperature, the layer.
std::string print_progress_line(const PrintStatus& status, int columns);

}  // namespace front
