#pragma once

#include <chrono>

// The session's sense of time. The port's reads wait in real time; tests
// whose printer lives in the same process move a clock of their own instead.
namespace printer {

class PrintClock {
 public:
  virtual std::chrono::steady_clock::time_point now() const = 0;

 protected:
  ~PrintClock() = default;
};

// The system's steady clock.
const PrintClock& steady_print_clock();

}  // namespace printer
