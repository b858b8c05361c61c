/*
 * Groups the digits of a count by three from the right.
 */
#include "text/grouped_count.h"

#include <charconv>

namespace text {

std::string grouped_count(std::uint64_t count) {
  char digits[24];
  const std::size_t length =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, count).ptr - digits);
  if (count < 10000) return std::string(digits, length);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    // length - i digits remain: 10000 gets its space at i = 2, before the last three.
    if (i > 0 && (length - i) % 3 == 0) out += '\xA0';
    out += digits[i];
  }
  return out;
}

}  // namespace text
