#include "platform/console/escape_sequence_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

// The keys of |batches|, each read as ncurses hands over one burst of
// input: "#" for a key whose sequence was swallowed, "^" for Escape.
std::string keys_of(const std::vector<std::string>& batches) {
  EscapeSequenceReader reader;
  std::string out;
  auto add = [&](const ReadKeys& keys) {
    for (const ReadKey& key : keys)
      out += key.unknown_sequence ? '#' : key.character == 0x1B ? '^' : static_cast<char>(key.character);
  };
  for (const std::string& batch : batches) {
    for (unsigned char byte : batch) add(reader.take(byte));
    add(reader.input_paused());
  }
  return out;
}

// What reaches the reader is what ncurses could not decode, which depends
// on the terminal description: each case is a key some terminal sends and
// some description leaves out, followed by a digit and Enter.
TEST(EscapeSequenceReader, SwallowsWhatTheTerminalDescriptionLeavesOut) {
  struct Case {
    const char* terminal;
    const char* key;
    const char* bytes;
  } cases[] = {
      {"xterm-256color in tmux", "Home", "\x1B[1~"},
      {"xterm-256color in tmux", "End", "\x1B[4~"},
      {"vt100", "Home", "\x1B[H"},
      {"vt100", "End", "\x1B[F"},
      {"vt100", "F5", "\x1B[15~"},
      {"vt100", "F12", "\x1B[24~"},
      {"vt100", "Shift+F5", "\x1B[15;2~"},
      {"vt100", "Ctrl+Right", "\x1B[1;5C"},
      {"vt100", "Insert", "\x1B[2~"},
      {"vt100", "Page Up", "\x1B[5~"},
      {"PuTTY", "Home", "\x1B[1~"},
      {"PuTTY", "End", "\x1B[4~"},
      {"PuTTY", "F1", "\x1B[11~"},
      {"xterm", "Home in application mode", "\x1BOH"},
      {"xterm", "F1", "\x1BOP"},
      {"linux", "F1", "\x1B[[A"},
      {"rxvt", "Shift+Up", "\x1B[a"},
      {"an 8-bit terminal", "Home", "\x9B" "1~"},
      {"an 8-bit terminal", "F1", "\x8FP"},
      {"xterm", "a mouse report", "\x1B[<0;12;7M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.terminal) + ": " + c.key);
    EXPECT_EQ(keys_of({std::string(c.bytes) + "5\r"}), "#5\r");
    // Two in a row, as a held key repeats.
    EXPECT_EQ(keys_of({std::string(c.bytes) + c.bytes + "7"}), "##7");
    // Split where a slow link splits it.
    std::string bytes = c.bytes;
    EXPECT_EQ(keys_of({bytes.substr(0, 2), bytes.substr(2) + "5"}), "#5");
  }
}

TEST(EscapeSequenceReader, KeepsTypedKeysAndEscape) {
  struct Case {
    std::vector<std::string> batches;
    const char* keys;
  } cases[] = {
      {{"12.5\r"}, "12.5\r"},
      {{"\x1B"}, "^"},                     // Escape alone
      {{"\x1B", "5"}, "^5"},               // then a digit, later
      {{"\x1B" "5"}, "^5"},                // Alt+5
      {{"\x1B\x1B"}, "^^"},
      {{"\x1B", "[1~5"}, "^#5"},           // the sequence cut after its Escape
      {{"\x1B[", "1", "5~", "7"}, "#7"},   // cut anywhere inside it
      {{"\x1B[1\r5"}, "\r5"},              // a control byte ends it unfinished
      {{"\x1B[1\x1B[4~9"}, "#9"},          // and so does the next Escape
      {{"\x1BO\r"}, "\r"},
      {{"\x7F\b\x03"}, "\x7F\b\x03"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& batch : c.batches) shown += "[" + batch + "]";
    EXPECT_EQ(keys_of(c.batches), c.keys) << shown;
  }
}

// A key ncurses decoded ends whatever was begun.
TEST(EscapeSequenceReader, ADecodedKeyEndsTheSequence) {
  EscapeSequenceReader reader;
  EXPECT_EQ(reader.take('\x1B').count, 0u);
  EXPECT_EQ(reader.take('[').count, 0u);
  EXPECT_EQ(reader.key_decoded().count, 0u);
  ReadKeys digit = reader.take('5');
  ASSERT_EQ(digit.count, 1u);
  EXPECT_EQ(digit.keys[0], (ReadKey{false, U'5'}));

  EXPECT_EQ(reader.take('\x1B').count, 0u);
  ReadKeys held = reader.key_decoded();
  ASSERT_EQ(held.count, 1u);
  EXPECT_EQ(held.keys[0], (ReadKey{false, 0x1B}));
}

}  // namespace
}  // namespace platform
