#include "toolpath/fixed3.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace toolpath {

namespace {

// Any float times 1000 is exact in a double: 24 + 10 significant bits fit
// the double's 53. So the scaled value can be rounded in integers without
// a second rounding step.
constexpr double integer_path_limit = 9.0e15;

char* write_thousandths(char* out, std::uint64_t thousandths) {
  std::uint64_t whole = thousandths / 1000;
  unsigned fraction = static_cast<unsigned>(thousandths % 1000);
  out = std::to_chars(out, out + 20, whole).ptr;
  out[0] = '.';
  out[1] = static_cast<char>('0' + fraction / 100);
  out[2] = static_cast<char>('0' + fraction / 10 % 10);
  out[3] = static_cast<char>('0' + fraction % 10);
  return out + 4;
}

}  // namespace

char* write_fixed3(char* out, float value) {
  double magnitude = std::fabs(static_cast<double>(value)) * 1000.0;
  if (std::signbit(value)) *out++ = '-';
  if (!(magnitude < integer_path_limit)) {
    // Huge values, infinities and NaN: the library's exact formatting.
    char* end = std::to_chars(out, out + fixed3_max_length,
                              std::fabs(static_cast<double>(value)),
                              std::chars_format::fixed, 3).ptr;
    return end;
  }
  auto whole = static_cast<std::uint64_t>(magnitude);
  double rest = magnitude - static_cast<double>(whole);
  if (rest > 0.5 || (rest == 0.5 && (whole & 1) != 0)) ++whole;
  return write_thousandths(out, whole);
}

}  // namespace toolpath
