#pragma once

#include <array>
#include <cstddef>
#include <vector>

// The terminal sends each key that is not a character as an escape
// sequence. ncurses turns those its terminal description knows into key
// codes and hands over the others byte by byte, so that the digits inside
// one (Home as ESC [ 1 ~, F5 as ESC [ 1 5 ~) would be taken for typed
// digits. This reader sits after ncurses and turns each such sequence,
// whole, into one key that the form does not know: control sequences,
// the strings a terminal answers with (ESC ] ... BEL and its kin), mouse
// reports, Alt with a key (ESC 5), and in a single-byte locale a UTF-8
// letter, whose later bytes would otherwise read as 8-bit controls.
namespace platform {

struct ReadKey {
  // A sequence that the terminal description does not know; else the
  // character.
  bool unknown_sequence = false;
  char32_t character = 0;
  bool operator==(const ReadKey&) const = default;
};

// What one input gives, oldest first.
struct ReadKeys {
  std::vector<ReadKey> keys;
  void add(ReadKey key) { keys.push_back(key); }
  std::size_t size() const { return keys.size(); }
  const ReadKey* begin() const { return keys.data(); }
  const ReadKey* end() const { return keys.data() + keys.size(); }
};

// How ncurses hands over what it could not decode.
enum class InputUnits {
  characters,  // one character each, as the locale decodes them
  bytes,       // one byte each: a single-byte locale, where the terminal
               // may still send UTF-8
};

class EscapeSequenceReader {
 public:
  explicit EscapeSequenceReader(InputUnits units = InputUnits::characters) : units_(units) {}

  // One character (or byte) as ncurses hands it over.
  ReadKeys take(char32_t unit);
  // ncurses has nothing more for now. An Escape alone is a key of its own
  // (ncurses already waited for what would follow it); a sequence begun
  // stays begun, for its rest may be on the way.
  ReadKeys input_paused();
  // A key that ncurses decoded comes: whatever was begun has ended.
  ReadKeys key_decoded();

 private:
  enum class State {
    ground,
    escape_held,   // ESC, not yet passed on
    escape_shown,  // ESC passed on alone; "[" or "O" may still follow
    control_sequence_start,  // ESC [
    control_sequence,  // parameters and intermediates to a final byte
    single_shift,      // ESC O: one byte
    mouse_report,      // ESC [ M: three bytes of button and place
    control_string,    // ESC ] and its kin: to BEL or the string end
    control_string_escape,  // ESC inside one: "\" ends it
  };
  void take_character(char32_t character, ReadKeys& keys);
  void after_escape(char32_t character, bool escape_held, ReadKeys& keys);
  // Bytes of an unfinished UTF-8 letter, each as a character of its own.
  void release_letter_bytes(ReadKeys& keys);

  InputUnits units_;
  State state_ = State::ground;
  int mouse_bytes_left_ = 0;
  // The bytes of a UTF-8 letter so far, and how many it has in all.
  std::array<unsigned char, 4> letter_{};
  std::size_t letter_size_ = 0;
  std::size_t letter_length_ = 0;
};

}  // namespace platform
