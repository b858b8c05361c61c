#include "platform/console/escape_sequence_reader.h"

namespace platform {

namespace {

constexpr char32_t escape = 0x1B;
// The 8-bit forms of ESC [ and ESC O.
constexpr char32_t control_sequence_introducer = 0x9B;
constexpr char32_t single_shift_three = 0x8F;

ReadKeys none() { return {}; }

ReadKeys one(ReadKey key) {
  ReadKeys keys;
  keys.keys[keys.count++] = key;
  return keys;
}

ReadKey character_key(char32_t c) { return {false, c}; }
constexpr ReadKey unknown_key{true, 0};

bool inside_sequence(char32_t c) { return c >= 0x20 && c <= 0x3F; }
bool final_byte(char32_t c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

ReadKeys EscapeSequenceReader::take(char32_t c) {
  switch (state_) {
    case State::ground:
      break;
    case State::escape_held:
      return after_escape(c, true);
    case State::escape_shown:
      return after_escape(c, false);
    case State::control_sequence_start:
      // The Linux console's F1 to F5: ESC [ [ and one letter.
      if (c == '[') {
        state_ = State::single_shift;
        return none();
      }
      [[fallthrough]];
    case State::control_sequence:
      if (inside_sequence(c)) {
        state_ = State::control_sequence;
        return none();
      }
      state_ = State::ground;
      if (final_byte(c)) return one(unknown_key);
      // A control character ends a sequence that never got its final byte;
      // it counts as typed.
      break;
    case State::single_shift:
      state_ = State::ground;
      if (c >= 0x20 && c <= 0x7E) return one(unknown_key);
      break;
  }
  if (c == escape) {
    state_ = State::escape_held;
    return none();
  }
  if (c == control_sequence_introducer) {
    state_ = State::control_sequence_start;
    return none();
  }
  if (c == single_shift_three) {
    state_ = State::single_shift;
    return none();
  }
  return one(character_key(c));
}

ReadKeys EscapeSequenceReader::after_escape(char32_t c, bool escape_held) {
  if (c == '[') {
    state_ = State::control_sequence_start;
    return none();
  }
  if (c == 'O') {
    state_ = State::single_shift;
    return none();
  }
  state_ = State::ground;
  ReadKeys keys;
  if (escape_held) keys.keys[keys.count++] = character_key(escape);
  ReadKeys rest = take(c);
  for (const ReadKey& key : rest) keys.keys[keys.count++] = key;
  return keys;
}

ReadKeys EscapeSequenceReader::input_paused() {
  if (state_ != State::escape_held) return none();
  state_ = State::escape_shown;
  return one(character_key(escape));
}

ReadKeys EscapeSequenceReader::key_decoded() {
  bool held = state_ == State::escape_held;
  state_ = State::ground;
  return held ? one(character_key(escape)) : none();
}

}  // namespace platform
