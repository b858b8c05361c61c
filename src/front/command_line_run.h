#pragma once

#include "channel/line_channel.h"
#include "front/command_line.h"

namespace front {

// The command-line mode: runs the generation for a parsed command line
// without a terminal of its own; returns the exit status. The benchmark
// names another transport than the mailbox to compare them.
int run_command_line(const CommandLine& command,
                     channel::TransportMaker make_transport = nullptr);

}  // namespace front
