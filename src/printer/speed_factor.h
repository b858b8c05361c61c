#pragma once

#include <string>

// The firmware's speed factor (M220) as the user may set it during a print:
// in steps, within bounds that a part survives; nothing else of the
// printer's settings is offered.
namespace printer {

class SpeedFactor {
 public:
  static constexpr int normal_percent = 100;
  static constexpr int least_percent = 50;
  static constexpr int most_percent = 200;
  static constexpr int step_percent = 10;

  int percent() const { return percent_; }
  // False where the bound is already reached (nothing to send).
  bool faster();
  bool slower();
  // Back to 100 %; false when it was there already.
  bool reset();

 private:
  int percent_ = normal_percent;
};

// "M220 S110".
std::string speed_factor_command(int percent);

}  // namespace printer
