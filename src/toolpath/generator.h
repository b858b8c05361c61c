#pragma once

#include <cstdint>

#include "toolpath/entered_values.h"
#include "toolpath/line_sink.h"

namespace toolpath {

// Lines of the whole program, opening and closing included, before the end
// marker: the same for any entered values.
constexpr std::uint64_t program_line_count = 4116329;

// Sends the whole G-code program for |values| into |sink|: the opening
// lines, the layer program and the closing lines (no end marker). Returns
// false when the sink refused a line; nothing is sent after that.
bool generate_program(const EnteredValues& values, LineSink& sink);

}  // namespace toolpath
