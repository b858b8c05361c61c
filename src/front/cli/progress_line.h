#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The command line's progress line, made to fit one terminal row.
namespace front {

// ESC [ K: erases from the cursor to the end of the row, so that a shorter
// progress line, or the line that replaces it, leaves nothing of the one
// before it.
inline constexpr char erase_to_line_end[] = "\x1B[K";

// Columns that |utf8| takes on a terminal: one a character, two for the wide
// characters of East Asian scripts, none for combining marks; a control
// character, or a byte that is not part of a valid sequence, is shown
// escaped ("\x1B") and takes four a byte.
int display_columns(std::string_view utf8);

// |utf8| whole when it fits in |columns|, else its start and its end around
// "...", never cut inside a character; empty when even that cannot fit.
std::string shorten_in_the_middle(std::string_view utf8, int columns);

// The progress text, in three parts so that the name can be marked as one:
// ISO-8859-1 text before and after, the name (UTF-8, as given) between.
struct ProgressLine {
  std::string before;
  std::string name;  // empty when there is no room for it
  std::string after;
  std::string text() const { return before + name + after; }
};

// The progress text for |line_count| lines into |name|, padded to exactly
// |columns| - 1 columns so that it overwrites the one before it and never
// reaches the last column, where terminals wrap. The name goes first when
// room runs out, then the counts; below 6 columns nothing is left.
ProgressLine progress_line(std::string_view name, std::uint64_t line_count, int columns);

}  // namespace front
