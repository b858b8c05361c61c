#include "platform/console/escape_sequence_reader.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

// The keys of |batches|, each read as ncurses hands over one burst of
// input: "#" for a key whose sequence was swallowed, "^" for Escape, and
// "{hex}" for a character past ASCII.
std::string keys_of(const std::vector<std::string>& batches,
                    InputUnits units = InputUnits::characters) {
  EscapeSequenceReader reader(units);
  std::string out;
  auto add = [&](const ReadKeys& keys) {
    for (const ReadKey& key : keys) {
      if (key.unknown_sequence) {
        out += '#';
      } else if (key.character == 0x1B) {
        out += '^';
      } else if (key.character >= 0x80) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "{%x}", static_cast<unsigned>(key.character));
        out += hex;
      } else {
        out += static_cast<char>(key.character);
      }
    }
  };
  for (const std::string& batch : batches) {
    for (unsigned char byte : batch) add(reader.take(byte));
    add(reader.input_paused());
  }
  return out;
}

// |bytes| alone, followed by a digit and Enter, twice in a row as a held
// key repeats, and split where a slow link splits it: one key each time.
void expect_one_key(const std::string& bytes, InputUnits units = InputUnits::characters) {
  EXPECT_EQ(keys_of({bytes + "5\r"}, units), "#5\r");
  EXPECT_EQ(keys_of({bytes + bytes + "7"}, units), "##7");
  EXPECT_EQ(keys_of({bytes.substr(0, 2), bytes.substr(2) + "5"}, units), "#5");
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
    expect_one_key(c.bytes);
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

// What a terminal sends of its own (answers to queries; mouse reports,
// where a program before left them on) and Alt with a key: one key each,
// the digits inside never typed, in either kind of locale.
TEST(EscapeSequenceReader, TakesStringsReportsAndAltKeysWhole) {
  struct Case {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"a title (OSC) to BEL", "\x1B]0;12\x07"},
      {"a colour answer (OSC) to ESC \\", "\x1B]11;rgb:0000/1111/2222\x1B\\"},
      {"a status answer (DCS)", "\x1BP1$r0;1m\x1B\\"},
      {"an application string (APC)", "\x1B_G12;OK\x1B\\"},
      {"a privacy message (PM)", "\x1B^12\x1B\\"},
      {"a string (SOS)", "\x1BX12\x1B\\"},
      {"a title in 8-bit form", "\x9D" "0;12\x9C"},
      {"a status answer in 8-bit form, to BEL", "\x90" "1$r0m\x07"},
      {"a string cancelled (CAN)", "\x1B]0;12\x18"},
      {"a string cancelled (SUB)", "\x1BP12\x1A"},
      {"an SGR mouse press", "\x1B[<0;12;7M"},
      {"an SGR mouse release", "\x1B[<0;12;7m"},
      {"an X10 mouse report", "\x1B[M 57"},
      {"an X10 mouse report past column 95", "\x1B[M \xC4\x9B"},
      {"an X10 mouse report in 8-bit form", "\x9BM#12"},
      {"a urxvt mouse report", "\x1B[32;12;7M"},
      {"Alt+5", "\x1B" "5"},
      {"Alt+-", "\x1B-"},
      {"Alt+.", "\x1B."},
      {"Alt+x", "\x1Bx"},
      {"Alt+Space", "\x1B "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_one_key(c.bytes, InputUnits::characters);
    expect_one_key(c.bytes, InputUnits::bytes);
  }
}

TEST(EscapeSequenceReader, AStringEndsAtItsEndOrAtAnEscape) {
  struct Case {
    const char* what;
    std::vector<std::string> batches;
    const char* keys;
  } cases[] = {
      {"its end cut in two", {"\x1B]0;t\x1B", "\\5"}, "#^\\5"},
      {"never ended: Escape leaves it", {"\x1B]0;12", "34", "\x1B", "5"}, "#^5"},
      {"the next sequence ends it", {"\x1B]0;1\x1B[A5"}, "##5"},
      {"Enter inside is part of it", {"\x1B]0;1\r5\x07" "6"}, "#6"},
      {"Escape, and \"]\" typed later", {"\x1B", "]5"}, "^]5"},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.batches), c.keys) << c.what;
}

// Under a single-byte locale ncurses hands over bytes, while the terminal
// may well send UTF-8: a letter's later bytes (0x9B in "\u011b") must not
// read as 8-bit controls.
TEST(EscapeSequenceReader, ALetterIsOneKeyWhateverTheLocale) {
  struct Case {
    const char* what;
    std::vector<std::string> batches;
    const char* keys;
  } cases[] = {
      {"e with caron", {"\xC4\x9B" "12\r"}, "{11b}12\r"},
      {"the same, cut in two", {"\xC4", "\x9B" "5"}, "{11b}5"},
      {"the euro sign", {"\xE2\x82\xAC" "5"}, "{20ac}5"},
      {"a letter past the first plane", {"\xF0\x9F\x98\x80" "5"}, "{1f600}5"},
      {"Alt with a letter", {"\x1B\xC4\x9B" "5"}, "#5"},
      {"a Latin-1 letter", {"\xE9" "5"}, "{e9}5"},
      {"a Latin-1 letter, then Enter", {"\xE9\r"}, "{e9}\r"},
      {"an 8-bit CSI alone", {"\x9B" "1~5"}, "#5"},
      {"an 8-bit CSI after a letter it does not end", {"\xE9\x9B" "1~5"}, "{e9}#5"},
      {"an overlong form", {"\xE0\x9B" "1~5"}, "{e0}#5"},
      {"a byte that begins no letter", {"\xC0\x9B" "1~5"}, "{c0}#5"},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.batches, InputUnits::bytes), c.keys) << c.what;

  // Where ncurses decodes the locale's characters, the letter comes whole.
  EscapeSequenceReader reader;
  ReadKeys letter = reader.take(U'\u011b');
  ASSERT_EQ(letter.size(), 1u);
  EXPECT_EQ(letter.keys[0], (ReadKey{false, U'\u011b'}));
  ReadKeys digit = reader.take(U'1');
  ASSERT_EQ(digit.size(), 1u);
  EXPECT_EQ(digit.keys[0], (ReadKey{false, U'1'}));
}

// A key ncurses decoded ends whatever was begun.
TEST(EscapeSequenceReader, ADecodedKeyEndsTheSequence) {
  EscapeSequenceReader reader;
  EXPECT_EQ(reader.take('\x1B').size(), 0u);
  EXPECT_EQ(reader.take('[').size(), 0u);
  EXPECT_EQ(reader.key_decoded().size(), 0u);
  ReadKeys digit = reader.take('5');
  ASSERT_EQ(digit.size(), 1u);
  EXPECT_EQ(digit.keys[0], (ReadKey{false, U'5'}));

  EXPECT_EQ(reader.take('\x1B').size(), 0u);
  ReadKeys held = reader.key_decoded();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held.keys[0], (ReadKey{false, 0x1B}));

  // So does a letter's first byte, which stands for itself.
  EscapeSequenceReader bytes(InputUnits::bytes);
  EXPECT_EQ(bytes.take(0xC4).size(), 0u);
  ReadKeys lead = bytes.key_decoded();
  ASSERT_EQ(lead.size(), 1u);
  EXPECT_EQ(lead.keys[0], (ReadKey{false, 0xC4}));
}

}  // namespace
}  // namespace platform
