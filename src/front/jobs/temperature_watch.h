#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "printer/print_observer.h"

namespace front {

// Watches the heaters' reports during a print: a heater that stays well
// under its target for a while, outside a heating wait, is said once, and
// so is its coming back. The printer's own protection stays the printer's;
// this only tells the user, who may be in another room.
class TemperatureWatch {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  static constexpr double most_under_degrees = 15.0;
  static constexpr std::chrono::seconds longest_under{30};

  // Each report, with the time it came; the messages to say (French,
  // ISO-8859-1), usually none.
  std::vector<std::string> update(const printer::Temperatures& read, bool heating_wait,
                                  TimePoint now);

  struct Heater {
    double target = 0;
    // Reached its target's band since the target was set: only then is a
    // fall said; a heater still warming up to a new target is not falling.
    bool armed = false;
    bool under = false;
    TimePoint under_since{};
    bool told = false;
  };

 private:
  Heater nozzle_, bed_;
};

}  // namespace front
