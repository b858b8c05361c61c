/*
 * Estimates how long each move takes at its feed. follow() keeps the positions, the modes and the
 * feed from one call to the next, so lines must be given in the order they are sent. It returns
 * microseconds, or 0 for a line that is no move or whose distance or feed is not known.
 */
#include "printer/move_tracker.h"

#include <charconv>
#include <cmath>

namespace printer {

namespace {

// A digit after the word makes it another command: "G1" matches "G1 X5" but not "G10".
bool is_word(std::string_view text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  return text.size() == word.size() || text[word.size()] < '0' || text[word.size()] > '9';
}

// The value after |letter| among the words that follow the first; false
// when the letter is absent. |present| says whether the letter stands alone.
bool parameter(std::string_view text, char letter, double& value, bool* present = nullptr) {
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
    // Adding 32 to an ASCII capital gives its small letter.
    if (at + 1 >= text.size() || (text[at + 1] != letter && text[at + 1] != letter + 32)) continue;
    if (present != nullptr) *present = true;
    const char* begin = text.data() + at + 2;
    // A letter without a number, as in "G28 X", gives false but has already set |present|.
    return std::from_chars(begin, text.data() + text.size(), value).ec == std::errc{};
  }
  return false;
}

}  // namespace

std::uint64_t MoveTracker::follow(std::string_view line) {
  const std::string_view text = line.substr(0, line.find(';'));
  double value = 0;
  if (is_word(text, "G90")) relative_moves_ = relative_e_ = false;
  if (is_word(text, "G91")) relative_moves_ = relative_e_ = true;
  if (is_word(text, "M82")) relative_e_ = false;
  if (is_word(text, "M83")) relative_e_ = true;
  if (is_word(text, "G92")) {
    bool any = false;
    for (AxisValue* axis : {&x_, &y_, &z_}) {
      const char letter = axis == &x_ ? 'X' : axis == &y_ ? 'Y' : 'Z';
      bool present = false;
      if (parameter(text, letter, value, &present)) *axis = {true, value};
      any = any || present;
    }
    bool e_present = false;
    parameter(text, 'E', value, &e_present);
    // A bare G92 sets the three axes to zero; "G92 E0" leaves them alone.
    if (!any && !e_present) x_ = y_ = z_ = {true, 0};
    return 0;
  }
  if (is_word(text, "G28")) {
    // Where homing ends depends on the machine: unknown until a line says.
    bool x = false, y = false, z = false;
    parameter(text, 'X', value, &x);
    parameter(text, 'Y', value, &y);
    parameter(text, 'Z', value, &z);
    const bool all = !x && !y && !z;
    if (all || x) x_.known = false;
    if (all || y) y_.known = false;
    if (all || z) z_.known = false;
    return 0;
  }
  if (!is_word(text, "G0") && !is_word(text, "G1")) return 0;
  if (parameter(text, 'F', value) && value > 0) feed_ = {true, value};
  double squares = 0;
  bool unknown_distance = false;
  for (AxisValue* axis : {&x_, &y_, &z_}) {
    const char letter = axis == &x_ ? 'X' : axis == &y_ ? 'Y' : 'Z';
    if (!parameter(text, letter, value)) continue;
    double delta = 0;
    if (relative_moves_) {
      delta = value;
      if (axis->known) axis->value += value;
    } else {
      // From an unknown position the axis adds no distance, but the flag keeps the move from being
      // taken for an extrusion alone.
      if (axis->known) delta = value - axis->value;
      else unknown_distance = true;
      *axis = {true, value};
    }
    squares += delta * delta;
  }
  double distance = std::sqrt(squares);
  if (distance == 0 && !unknown_distance && parameter(text, 'E', value)) {
    // An extrusion alone: its length is the distance only when relative.
    if (relative_e_) distance = std::fabs(value);
  }
  if (distance == 0 || !feed_.known) return 0;
  // The feed is per minute, and a minute has 60e6 microseconds: 10 at F600 gives 1,000,000.
  return static_cast<std::uint64_t>(std::llround(distance / feed_.value * 60e6));
}

}  // namespace printer
