/*
 * Holds the two readers of move words, read_written_move and read_move_words, to the same bits as
 * std::from_chars. reference_words supplies the expected words and same_words compares them. One
 * test feeds a table of accepted and refused forms, the other every G1 line that the program
 * generator emits for two sets of entered values.
 */
#include "summary/gcode_words.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace summary {
namespace {

// The words after "G1 " read with the library's own conversion, one space
// between words; nullopt when the text is not of that form.
std::optional<MoveWords> reference_words(const char* p, const char* end) {
  // Empty text gives a MoveWords with nothing named, not nullopt, and one trailing space is
  // accepted. So this can answer where read_written_move returns false.
  MoveWords words;
  while (p < end) {
    int word = p[0] == 'F' ? MoveWords::feed_word : axis_of(p[0]);
    if (word < 0) return std::nullopt;
    auto [after, ec] = std::from_chars(p + 1, end, words.value[word]);
    // The number must run up to a space or the end: in "X5 ; travel" X5 passes, then the ';' is
    // refused as a letter.
    if (ec != std::errc() || (after < end && *after != ' ')) return std::nullopt;
    words.named |= 1u << word;
    p = after < end ? after + 1 : after;
  }
  return words;
}

// Bit for bit: -0.0 is not 0.0 here.
bool same_words(const MoveWords& a, const MoveWords& b) {
  // Values of words not named are left out of the comparison below; only the named bits say which
  // ones count.
  if (a.named != b.named) return false;
  for (int w = 0; w < 5; ++w)
    if (a.has(w) && std::bit_cast<std::uint64_t>(a.value[w]) !=
                        std::bit_cast<std::uint64_t>(b.value[w]))
      return false;
  return true;
}

std::string describe(const MoveWords& words) {
  std::string text;
  for (int w = 0; w < 5; ++w) {
    if (!words.has(w)) continue;
    char buffer[40];
    // 17 significant digits tell any two different doubles apart, so a mismatch in the last bit
    // shows in the message.
    std::snprintf(buffer, sizeof buffer, " %c%.17g", "XYZEF"[w], words.value[w]);
    text += buffer;
  }
  return text;
}

// "X123456789012.999" is the longest form taken: its 123456789012999 thousandths are below 2^53,
// so the double holds them exactly. A thirteenth whole digit is refused.
TEST(WrittenMove, ReadsTheSameWordsAsTheGeneralReaderOrLeavesTheLineToIt) {
  struct Case {
    const char* words;  // after "G1 "
    bool written_form;  // the quick reader takes it
  } cases[] = {
      {"F230 E0.003 X-71.000", true},
      {"F600 X-70.000 Y72.000 Z0.000", true},
      {"E907.218", true},
      {"F230 Y45.519", true},
      {"X-0.000", true},  // a negative zero stays one
      {"F230", true},
      {"X0.1 Y2.25", true},  // fewer decimals
      {"X1.", true},
      {"X123456789012.999", true},
      {"X1234567890123.0", false},  // beyond the exact thousandths
      {"X1.2345", false},
      {"X1e3", false},
      {"X.5", false},
      {"X+5", false},
      {"X5 ; travel", false},
      {"X5  Y2", false},
      {"X5 Y2 ", false},
      {"X5 S2", false},
      {"x5", false},
      {"X-", false},
      {"X", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const char* end = c.words + std::strlen(c.words);
    MoveWords quick;
    bool taken = read_written_move(c.words, end, quick);
    EXPECT_EQ(taken, c.written_form) << c.words;
    MoveWords general = read_move_words(c.words, end);
    // A refused line may leave quick partly filled, so its words are compared only when it was
    // taken.
    if (taken) {
      EXPECT_TRUE(same_words(quick, general)) << c.words << ":" << describe(quick);
    }
    // The general reader is checked here even on forms the quick one refuses, such as "X1e3" and
    // "X.5".
    if (std::optional<MoveWords> reference = reference_words(c.words, end)) {
      EXPECT_TRUE(same_words(general, *reference)) << c.words << ":" << describe(general);
    }
  }
}

// Every move of a whole run is read by the quick reader, to the same bits as
// the library's conversion gives.
TEST(WrittenMove, ReadsEveryMoveOfTheRealStreamAsTheLibraryDoes) {
  struct Entered {
    const char* calibration;
    const char* temperature;
    const char* speed;
  } runs[] = {{"0", "200", "230"}, {"-40", "170", "600"}};  // below zero too
  for (const Entered& run : runs) {
    toolpath::EnteredValues values;
    toolpath::set_field_text(values.calibration, run.calibration);
    toolpath::set_field_text(values.temperature, run.temperature);
    toolpath::set_field_text(values.speed, run.speed);
    // The sink's lambda captures both counters by reference, so they hold the totals once
    // generate_program returns.
    std::uint64_t moves = 0;
    int mismatches = 0;
    toolpath::CallSink sink([&](const char* text, std::size_t length) {
      if (length < 4 || std::memcmp(text, "G1 ", 3) != 0) return 1;
      ++moves;
      // Left in, the line feed would follow the last number and make both the quick reader and the
      // reference refuse the line.
      const char* end = text + length - 1;  // without the line feed
      MoveWords quick;
      std::optional<MoveWords> reference = reference_words(text + 3, end);
      bool taken = read_written_move(text + 3, end, quick);
      // mismatches goes up only for a line that fails, and keeps counting after the fifth message,
      // so the final check reports the full number.
      if ((!taken || !reference || !same_words(quick, *reference) ||
           !same_words(read_move_words(text + 3, end), *reference)) &&
          ++mismatches <= 5)
        ADD_FAILURE() << std::string(text, length - 1) << " read as" << describe(quick);
      return 1;
    });
    ASSERT_TRUE(toolpath::generate_program(values, sink));
    // Without this, a stream with few or no G1 lines would pass with zero mismatches.
    EXPECT_GT(moves, toolpath::program_line_count * 99 / 100) << run.calibration;
    EXPECT_EQ(mismatches, 0) << run.calibration;
  }
}

}  // namespace
}  // namespace summary
