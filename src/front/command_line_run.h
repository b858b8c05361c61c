#pragma once

#include "front/command_line.h"

namespace front {

// The command-line mode: runs the generation for a parsed command line
// without a terminal of its own; returns the exit status.
int run_command_line(const CommandLine& command);

}  // namespace front
