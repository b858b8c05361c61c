#pragma once

#include <array>
#include <cstdint>

namespace summary {

// Reads the number at |p|, such as "-70.000", into |value| and returns where
// it ends, or nullptr when there is none. Any form std::from_chars takes,
// and a leading '+'.
const char* read_number(const char* p, const char* end, double& value);

// Calls |each(letter, value)| for every word "L<number>" from |p| on: a
// capital letter and the number right after it. Other characters are
// skipped; a ';' starts a comment, which ends the words.
template <typename Each>
void for_each_word(const char* p, const char* end, Each each) {
  while (p < end) {
    char letter = *p++;
    if (letter == ';') return;
    if (letter < 'A' || letter > 'Z') continue;
    double value;
    const char* after = read_number(p, end, value);
    if (!after) continue;
    each(letter, value);
    p = after;
  }
}

// 0 to 3 for X, Y, Z and E; -1 for any other letter.
inline int axis_of(char letter) {
  switch (letter) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'E': return 3;
    default: return -1;
  }
}

// What a G0/G1 line says: the positions it names, X, Y, Z and E at 0 to 3,
// and the feed rate F (mm/min) at feed_word.
struct MoveWords {
  static constexpr int feed_word = 4;
  std::array<double, 5> value{};
  unsigned named = 0;  // bit w: value[w] was given
  bool has(int word) const { return (named >> word & 1u) != 0; }
};

// The words of any move line after its command ("X10 Y-2.5 F600 ; travel"),
// by for_each_word: a later word wins over an earlier one.
MoveWords read_move_words(const char* p, const char* end);

namespace detail {

inline bool is_digit(char c) { return static_cast<unsigned>(c - '0') < 10u; }

// A number as this program writes it: "-70.000", "230", "0.0", an optional
// minus, up to twelve digits and up to three decimals, ended by a space or
// by |end|. Read as an exact whole number of thousandths, one correctly
// rounded division gives the double nearest to the text, exactly what
// read_number gives. nullptr for any other form.
inline const char* read_thousandths(const char* p, const char* end, double& value) {
  bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* whole = p;
  std::uint64_t thousandths = 0;
  for (; p < end && is_digit(*p); ++p) thousandths = thousandths * 10 + (*p - '0');
  if (p == whole || p - whole > 12) return nullptr;
  int decimals = 0;
  if (p < end && *p == '.') {
    for (++p; decimals < 3 && p < end && is_digit(*p); ++p, ++decimals)
      thousandths = thousandths * 10 + (*p - '0');
  }
  if (p < end && *p != ' ') return nullptr;  // a fourth decimal, an exponent...
  constexpr std::uint64_t scale[] = {1000, 100, 10, 1};
  value = static_cast<double>(thousandths * scale[decimals]) / 1000.0;
  if (negative) value = -value;
  return p;
}

inline int move_word_of(char letter) {
  return letter == 'F' ? MoveWords::feed_word : axis_of(letter);
}

}  // namespace detail

// The words of a move line after "G1 " in the forms this program writes
// ("F230 E0.003 X-71.000"): letters of X, Y, Z, E and F, each followed by
// its number, one space between words. Gives exactly the words that
// read_move_words gives, quicker: this is read for nearly every line of a
// run. False for any other form, which is then read_move_words's.
inline bool read_written_move(const char* p, const char* end, MoveWords& words) {
  words.named = 0;
  for (;;) {
    if (end - p < 2) return false;
    int word = detail::move_word_of(*p);
    if (word < 0) return false;
    p = detail::read_thousandths(p + 1, end, words.value[word]);
    if (!p) return false;
    words.named |= 1u << word;
    if (p == end) return true;
    ++p;
  }
}

}  // namespace summary
