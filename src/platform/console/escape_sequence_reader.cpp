#include "platform/console/escape_sequence_reader.h"

namespace platform {

namespace {

constexpr char32_t bell = 0x07;
constexpr char32_t escape = 0x1B;
// Either aborts a string, as on DEC terminals.
constexpr char32_t cancel = 0x18;
constexpr char32_t substitute = 0x1A;
// The 8-bit forms of ESC [, ESC O, ESC \ and of the string openers.
constexpr char32_t control_sequence_introducer = 0x9B;
constexpr char32_t single_shift_three = 0x8F;
constexpr char32_t string_terminator = 0x9C;

ReadKey character_key(char32_t c) { return {false, c}; }
constexpr ReadKey unknown_key{true, 0};

bool inside_sequence(char32_t c) { return c >= 0x20 && c <= 0x3F; }
bool final_byte(char32_t c) { return c >= 0x40 && c <= 0x7E; }
bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// After ESC: OSC "]", DCS "P", APC "_", PM "^", SOS "X".
bool opens_string(char32_t c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }
bool opens_string_8bit(char32_t c) {
  return c == 0x9D || c == 0x90 || c == 0x9F || c == 0x9E || c == 0x98;
}

// The length of the UTF-8 letter that |lead| begins, 0 when it begins none.
std::size_t letter_length(char32_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether |byte| may follow |letter|'s first |size| bytes; the second
// byte's range leaves out overlong forms, surrogates and what lies past
// U+10FFFF.
bool continues_letter(const std::array<unsigned char, 4>& letter, std::size_t size,
                      char32_t byte) {
  char32_t low = 0x80, high = 0xBF;
  if (size == 1) {
    switch (letter[0]) {
      case 0xE0: low = 0xA0; break;
      case 0xED: high = 0x9F; break;
      case 0xF0: low = 0x90; break;
      case 0xF4: high = 0x8F; break;
    }
  }
  return byte >= low && byte <= high;
}

char32_t decoded_letter(const std::array<unsigned char, 4>& letter, std::size_t length) {
  char32_t c = letter[0] & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (letter[i] & 0x3F);
  return c;
}

}  // namespace

ReadKeys EscapeSequenceReader::take(char32_t unit) {
  ReadKeys keys;
  // A mouse report's bytes are values, whatever they would be as text.
  if (units_ == InputUnits::bytes && state_ != State::mouse_report) {
    if (letter_size_ > 0) {
      if (continues_letter(letter_, letter_size_, unit)) {
        letter_[letter_size_++] = static_cast<unsigned char>(unit);
        if (letter_size_ == letter_length_) {
          letter_size_ = 0;
          take_character(decoded_letter(letter_, letter_length_), keys);
        }
        return keys;
      }
      release_letter_bytes(keys);
    }
    if (std::size_t length = letter_length(unit); length > 0) {
      letter_[0] = static_cast<unsigned char>(unit);
      letter_size_ = 1;
      letter_length_ = length;
      return keys;
    }
  }
  take_character(unit, keys);
  return keys;
}

void EscapeSequenceReader::release_letter_bytes(ReadKeys& keys) {
  std::size_t size = letter_size_;
  letter_size_ = 0;
  // Not UTF-8 after all: bytes of a single-byte character set.
  for (std::size_t i = 0; i < size; ++i) take_character(letter_[i], keys);
}

void EscapeSequenceReader::take_character(char32_t c, ReadKeys& keys) {
  switch (state_) {
    case State::ground:
      break;
    case State::escape_held:
      return after_escape(c, true, keys);
    case State::escape_shown:
      return after_escape(c, false, keys);
    case State::control_sequence_start:
      // The Linux console's F1 to F5: ESC [ [ and one letter.
      if (c == '[') {
        state_ = State::single_shift;
        return;
      }
      // A mouse report in the first form: ESC [ M and three bytes.
      if (c == 'M') {
        state_ = State::mouse_report;
        mouse_bytes_left_ = 3;
        return;
      }
      [[fallthrough]];
    case State::control_sequence:
      if (inside_sequence(c)) {
        state_ = State::control_sequence;
        return;
      }
      state_ = State::ground;
      if (final_byte(c)) return keys.add(unknown_key);
      // A control character ends a sequence that never got its final byte;
      // it counts as typed.
      break;
    case State::single_shift:
      state_ = State::ground;
      if (c >= 0x20 && c <= 0x7E) return keys.add(unknown_key);
      break;
    case State::mouse_report:
      // Any values from 32 up, digits among them.
      if (--mouse_bytes_left_ == 0) {
        state_ = State::ground;
        keys.add(unknown_key);
      }
      return;
    case State::control_string:
      if (c == escape) {
        state_ = State::control_string_escape;
      } else if (c == bell || c == string_terminator || c == cancel || c == substitute) {
        state_ = State::ground;
        keys.add(unknown_key);
      }
      return;
    case State::control_string_escape:
      state_ = State::ground;
      keys.add(unknown_key);
      if (c == '\\') return;
      // Any other Escape ends the string unfinished and begins anew.
      return after_escape(c, true, keys);
  }
  if (c == escape) {
    state_ = State::escape_held;
    return;
  }
  if (c == control_sequence_introducer) {
    state_ = State::control_sequence_start;
    return;
  }
  if (c == single_shift_three) {
    state_ = State::single_shift;
    return;
  }
  if (opens_string_8bit(c)) {
    state_ = State::control_string;
    return;
  }
  keys.add(character_key(c));
}

void EscapeSequenceReader::after_escape(char32_t c, bool escape_held, ReadKeys& keys) {
  if (c == '[') {
    state_ = State::control_sequence_start;
    return;
  }
  if (c == 'O') {
    state_ = State::single_shift;
    return;
  }
  // Only with its Escape in the same burst: a string runs to its end, and
  // a person who typed Escape, then "P", would lose every key after it.
  if (escape_held && opens_string(c)) {
    state_ = State::control_string;
    return;
  }
  state_ = State::ground;
  if (escape_held) {
    // Alt with a key comes as ESC and the key's character together.
    if (!control(c)) return keys.add(unknown_key);
    keys.add(character_key(escape));
  }
  take_character(c, keys);
}

ReadKeys EscapeSequenceReader::input_paused() {
  ReadKeys keys;
  if (state_ == State::control_string_escape) {
    // A string's end cut after its Escape, or Escape pressed to leave a
    // string that never ended: the string is over, the Escape a key.
    keys.add(unknown_key);
    state_ = State::escape_held;
  }
  if (state_ == State::escape_held) {
    state_ = State::escape_shown;
    keys.add(character_key(escape));
  }
  return keys;
}

ReadKeys EscapeSequenceReader::key_decoded() {
  ReadKeys keys;
  if (units_ == InputUnits::bytes) release_letter_bytes(keys);
  if (state_ == State::escape_held) keys.add(character_key(escape));
  state_ = State::ground;
  return keys;
}

}  // namespace platform
