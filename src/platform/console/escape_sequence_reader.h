#pragma once

#include <array>
#include <cstddef>

// The terminal sends each key that is not a character as an escape
// sequence. ncurses turns those its terminal description knows into key
// codes and hands over the others byte by byte, so that the digits inside
// one (Home as ESC [ 1 ~, F5 as ESC [ 1 5 ~) would be taken for typed
// digits. This reader sits after ncurses and turns each such sequence,
// whole, into one key that the form does not know.
namespace platform {

struct ReadKey {
  // A sequence that the terminal description does not know; else the
  // character.
  bool unknown_sequence = false;
  char32_t character = 0;
  bool operator==(const ReadKey&) const = default;
};

// What one input gives: at most two keys (an Escape kept back, then the
// character after it).
struct ReadKeys {
  std::array<ReadKey, 2> keys{};
  std::size_t count = 0;
  const ReadKey* begin() const { return keys.data(); }
  const ReadKey* end() const { return keys.data() + count; }
};

class EscapeSequenceReader {
 public:
  // One character as ncurses hands it over.
  ReadKeys take(char32_t character);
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
  };
  ReadKeys after_escape(char32_t character, bool escape_held);

  State state_ = State::ground;
};

}  // namespace platform
