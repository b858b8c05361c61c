/*
 * Checks that the progress line fits its row: how columns are counted, how a long name is cut,
 * which parts are dropped as the terminal narrows, and that the length stays the same during a
 * run. The column count is tested first against fixed numbers, because the later tests measure
 * their results with it. Names are UTF-8, with bytes outside ASCII written as escapes; the text
 * around them is ISO-8859-1, where bytes and columns are the same number.
 */
#include "front/cli/progress_line.h"

#include <string>

#include <gtest/gtest.h>

#include "text/grouped_count.h"
#include "text/latin1_literal.h"
#include "toolpath/generator.h"

namespace {

using front::display_columns;
using front::progress_line;
using front::shorten_in_the_middle;

TEST(ProgressLine, CountsColumnsNotBytes) {
  struct Case {
    const char* text;
    int columns;
  };
  // Escaped bytes count four columns each: "a\xFF" "b" gives 1 + 4 + 1 = 6, and the two bytes of a
  // cut-off sequence give 8. "\xC2\x9B" is a valid sequence for one control character, yet also
  // counts 8, four for each of its bytes. The literal is split before "b" because b would
  // otherwise be read as part of the hex escape.
  for (Case c : {Case{"rodeza0.g", 9}, Case{"visi\xC3\xA8re.g", 9},        // one accent, 2 bytes
                 Case{"\xE6\x97\xA5\xE6\x9C\xAC.g", 6},                   // two wide characters
                 Case{"e\xCC\x81", 1},                                    // e and a combining acute
                 Case{"a\xFF" "b", 6}, Case{"\xE6\x97", 8},               // stray and cut-off bytes
                 Case{"a\nb", 6}, Case{"\xC2\x9B", 8},                   // controls, shown escaped
                 Case{"\xF0\x9F\x98\x80", 2}, Case{"", 0}}) {
    EXPECT_EQ(display_columns(c.text), c.columns) << c.text;
  }
}

TEST(ProgressLine, ShortensLongNamesInTheMiddle) {
  EXPECT_EQ(shorten_in_the_middle("rodeza0.g", 9), "rodeza0.g");
  // Of 13 columns the dots take 3, and the other 10 are split evenly: "/mnt/" and "za0.g".
  EXPECT_EQ(shorten_in_the_middle("/mnt/carte/impressions/rodeza0.g", 13), "/mnt/...za0.g");
  EXPECT_EQ(shorten_in_the_middle("abcdefgh", 5), "a...h");
  // One column would be left beside the dots, too few for a character on each side, so nothing is
  // shown.
  EXPECT_EQ(shorten_in_the_middle("abcdefgh", 4), "");
}

TEST(ProgressLine, NeverCutsInsideACharacter) {
  // Two-byte, wide three-byte and combined characters, at every width.
  const std::string name =
      "\xC3\xA9t\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E/e\xCC\x81" "cran/visi\xC3\xA8re.g";
  const int whole = display_columns(name);
  // Five is the narrowest width that leaves a column on each side of the dots. Stopping short of
  // |whole| means that the name is cut at each width tried.
  for (int columns = 5; columns < whole; ++columns) {
    std::string shown = shorten_in_the_middle(name, columns);
    SCOPED_TRACE(columns);
    EXPECT_LE(display_columns(shown), columns);
    // Only the head can fall a column short: the tail gets at most 11 columns, and the last 11 of
    // this name are all narrow.
    EXPECT_GE(display_columns(shown), columns - 1);  // a wide character may not fit
    // Valid UTF-8 in, valid UTF-8 out: its pieces are the name's own
    // characters, which a cut sequence would not be.
    std::size_t dots = shown.find("...");
    // The name has no three dots in a row of its own, so the first ones found mark the cut.
    // Without them the pieces below would mean nothing.
    ASSERT_NE(dots, std::string::npos) << shown;
    std::string head = shown.substr(0, dots), tail = shown.substr(dots + 3);
    EXPECT_EQ(name.compare(0, head.size(), head), 0);
    EXPECT_EQ(name.compare(name.size() - tail.size(), tail.size(), tail), 0);
    EXPECT_EQ(display_columns(head) + display_columns(tail) + 3, display_columns(shown));
    // A byte of the form 10xxxxxx continues a sequence, so a tail that began with one would have
    // been cut inside a character. The 'x' lets an empty tail pass.
    EXPECT_NE(static_cast<unsigned char>(tail.empty() ? 'x' : tail[0]) & 0xC0, 0x80u);
    EXPECT_NE(tail.substr(0, 2), "\xCC\x81");  // no mark without its letter
  }
}

TEST(ProgressLine, FitsTheTerminalWhateverItsWidth) {
  // The division rounds down, so half of an odd count is a little under 50 %, and progress_line's
  // own rounding down then shows 49.
  const std::uint64_t halfway = toolpath::program_line_count / 2;
  struct Case {
    const char* name;
    int columns;
    std::string before, shown, after;  // the after part without its padding
  };
  const std::string writing = "Écriture de "_latin1;
  // The counts grouped as French writes them, with no-break spaces.
  const std::string count_text = "49 % (" + text::grouped_count(halfway) + " / " +
                                 text::grouped_count(toolpath::program_line_count) + " lignes)";
  const std::string counts = ": " + count_text;
  // The widths step down through the layouts: whole name, shortened name, counts alone, percentage
  // alone, nothing. At 64 columns the name has 13, which is five on each side of the dots. At 6
  // columns the usable width is 5, just enough for "100 %"; at 5 it is 4, and the text is empty.
  const Case cases[] = {
      {"rodeza0.g", 80, writing, "rodeza0.g", counts},
      {"/mnt/carte/impressions/semaine-12/rodeza0.g", 74, writing, "/mnt/carte.../rodeza0.g",
       counts},
      {"visi\xC3\xA8re-\xC3\xA9t\xC3\xA9-2026.g", 64, writing, "visi\xC3\xA8...026.g", counts},
      {"rodeza0.g", 50, "Écriture"_latin1 + counts, "", ""},
      {"rodeza0.g", 30, "49 %", "", ""},
      {"rodeza0.g", 6, "49 %", "", ""},
      {"rodeza0.g", 5, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    front::ProgressLine line = progress_line(c.name, halfway, c.columns);
    EXPECT_EQ(line.name, c.shown);
    std::string before = line.before, after = line.after;
    // ISO-8859-1 around the name: one column a byte.
    const std::size_t columns = before.size() + static_cast<std::size_t>(display_columns(line.name)) +
                                after.size();
    if (c.before.empty()) {
      EXPECT_EQ(line.text(), "");
      continue;
    }
    EXPECT_EQ(columns, static_cast<std::size_t>(c.columns - 1));
    // The padding ends the last part that has text: |after| when a name is shown, |before| when
    // the line has no name.
    std::string& padded = c.after.empty() ? before : after;
    padded.erase(padded.find_last_not_of(' ') + 1);
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(after, c.after);
  }
}

TEST(ProgressLine, KeepsItsLengthThroughTheRun) {
  const std::string name = "/mnt/carte/impressions/semaine-12/rodeza0.g";
  const std::size_t first = progress_line(name, 1, 70).text().size();
  EXPECT_EQ(progress_line(name, toolpath::program_line_count / 3, 70).text().size(), first);
  EXPECT_EQ(progress_line(name, toolpath::program_line_count, 70).text().size(), first);
}

}  // namespace
