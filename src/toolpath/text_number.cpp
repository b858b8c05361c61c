#include "toolpath/text_number.h"

#include <charconv>

namespace toolpath {

double leading_decimal(std::string_view text) {
  // from_chars in fixed form takes exactly an optional "-", digits and at
  // most one point, and stops at the first character that does not fit.
  double value = 0.0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                std::chars_format::fixed);
  if (result.ec != std::errc()) return 0.0;
  return value;
}

std::uint16_t leading_integer_u16(std::string_view text) {
  std::uint16_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
  }
  return value;
}

}  // namespace toolpath
