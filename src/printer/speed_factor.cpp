/*
 * Moves a percentage by fixed steps between two bounds and writes it as an M220 line; a refused
 * change leaves the value as it was.
 */
#include "printer/speed_factor.h"

#include <charconv>

namespace printer {

bool SpeedFactor::faster() {
  if (percent_ + step_percent > most_percent) return false;
  percent_ += step_percent;
  return true;
}

bool SpeedFactor::slower() {
  if (percent_ - step_percent < least_percent) return false;
  percent_ -= step_percent;
  return true;
}

bool SpeedFactor::reset() {
  if (percent_ == normal_percent) return false;
  percent_ = normal_percent;
  return true;
}

std::string speed_factor_command(int percent) {
  char text[16] = "M220 S";
  // The prefix is six characters long, so the digits overwrite its terminating null and the end
  // pointer bounds the string.
  char* end = std::to_chars(text + 6, text + sizeof text, percent).ptr;
  return std::string(text, end);
}

}  // namespace printer
