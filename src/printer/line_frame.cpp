/*
 * Frames a line with its number and checksum, and bounds the framed length before the line's own
 * number is known.
 */
#include "printer/line_frame.h"

#include <charconv>

namespace printer {

unsigned line_checksum(std::string_view bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum ^= static_cast<unsigned char>(c);
  return sum;
}

void frame_line(std::uint64_t number, std::string_view text, std::string& out) {
  char digits[24];
  out.assign(1, 'N');
  out.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  out.push_back(' ');
  out.append(text);
  // Taken before '*' is added: the sum covers the number, the space and the text.
  const unsigned sum = line_checksum(out);
  out.push_back('*');
  out.append(digits, std::to_chars(digits, digits + sizeof digits, sum).ptr);
}

std::size_t framed_length_at_most(std::uint64_t largest_number, std::size_t text_length) {
  std::size_t number_digits = 1;
  for (std::uint64_t rest = largest_number; rest >= 10; rest /= 10) ++number_digits;
  // For 1003 and 85 characters: 1 + 4 + 1 + 85 + 1 + 3 = 95.
  return 1 + number_digits + 1 + text_length + 1 + 3;
}

}  // namespace printer
