#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "summary/print_summary.h"

namespace summary {

// The figures as one JSON object on one line, no line feed, for scripts and
// printer hosts: the file written (null when none was; with its bytes in
// hexadecimal beside it when its name is not UTF-8), lines, bytes, the
// estimated seconds, the filament, the box of the extruding moves (null when
// nothing extrudes), the final height and the layers. Lengths in mm.
std::string summary_json(const PrintFigures& figures, std::optional<std::string_view> file);

}  // namespace summary
