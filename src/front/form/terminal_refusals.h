#pragma once

#include <string>
#include <vector>

#include "platform/console/console.h"

// What the form says when the terminal cannot show it: there is none, its
// type cannot, or its window is too small. Each one points to the command
// line, which needs no terminal.
namespace front {

// The one line written to the error output, for a console that could not
// be had (ISO-8859-1).
std::string console_refusal_text(const platform::ConsoleOpening& opening);

// What a window of |window| too small for the form shows instead, line by
// line from the top (ISO-8859-1).
std::vector<std::string> too_small_lines(platform::TerminalSize window);

}  // namespace front
