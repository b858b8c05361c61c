#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "summary/print_summary.h"

namespace summary {

// |decimals| places, rounded, with a decimal point ("23.39"), and a whole
// number: for machines. Never depend on the locale.
std::string plain_decimal(double value, int decimals);
std::string whole_number(std::uint64_t value);

// French number style for the texts shown to people: |decimals| places,
// rounded, with a decimal comma ("23,39"). Never depends on the locale.
std::string french_decimal(double value, int decimals);

// A duration to the nearest minute: "11 h 42 min", "7 min".
std::string french_duration(double seconds);

// What the print will take, in French (ISO-8859-1), one entry per line and
// no line feeds: the estimated time, then the filament and the height.
std::vector<std::string> summary_lines(const PrintFigures& figures);
// The same lines, each ended by a line feed, for a stream.
std::string summary_text(const PrintFigures& figures);

}  // namespace summary
