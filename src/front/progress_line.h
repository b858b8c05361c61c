#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The command line's progress line, made to fit one terminal row.
namespace front {

// Columns that |utf8| takes on a terminal: one a character, two for the wide
// characters of East Asian scripts, none for combining marks; a byte that
// is not part of a valid sequence takes one.
int display_columns(std::string_view utf8);

// |utf8| whole when it fits in |columns|, else its start and its end around
// "...", never cut inside a character; empty when even that cannot fit.
std::string shorten_in_the_middle(std::string_view utf8, int columns);

// The progress text for |line_count| lines into |name| (UTF-8, as shown),
// padded to exactly |columns| - 1 columns so that it overwrites the one
// before it and never reaches the last column, where terminals wrap. The
// name goes first when room runs out, then the counts. ISO-8859-1 apart
// from the name's bytes.
std::string progress_line(std::string_view name, std::uint64_t line_count, int columns);

}  // namespace front
