/*
 * Reads G-code numbers and gathers the words of a move line. read_number converts short plain
 * decimals itself and hands the rest to std::from_chars; read_move_words calls it through
 * for_each_word and keeps the five letters a move uses.
 */
#include "summary/gcode_words.h"

#include <charconv>

namespace summary {

namespace {

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

// Up to 15 digits the digits are an exact integer and one division rounds
// it correctly, the same result as std::from_chars, which takes every other
// form.
const char* read_number(const char* p, const char* end, double& value) {
  const char* start = p;
  bool negative = p < end && *p == '-';
  if (negative || (p < end && *p == '+')) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = 0;
  bool point = false;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
      ++count;
      if (point) ++decimals;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A lone sign or point stops here.
  if (count == 0) return nullptr;
  // "-70.000" gives digits 70000 and decimals 3, so 70000 / 1000, then negated. At most 15 digits
  // also keeps decimals inside the table; a longer number may have wrapped digits, which are
  // dropped.
  if (count <= 15 && (p == end || (*p != 'e' && *p != 'E'))) {
    value = static_cast<double>(digits) / powers_of_ten[decimals];
    if (negative) value = -value;
    return p;
  }
  // std::from_chars accepts a minus but no plus.
  if (*start == '+') ++start;
  auto [ptr, ec] = std::from_chars(start, end, value);
  return ec == std::errc() ? ptr : nullptr;
}

MoveWords read_move_words(const char* p, const char* end) {
  MoveWords words;
  for_each_word(p, end, [&](char letter, double value) {
    if (int word = detail::move_word_of(letter); word >= 0) {
      words.value[word] = value;
      words.named |= 1u << word;
    }
  });
  return words;
}

}  // namespace summary
