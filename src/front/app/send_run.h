#pragma once

#include "front/cli/command_line.h"

namespace front {

// The command line with --send: generates the file as run_command_line
// does, then sends it; or, with --from, sends that file alone. Returns the
// exit status: 1 when the sending failed (the file stays where it is).
int run_generate_and_send(const CommandLine& command);
int run_send_only(const CommandLine& command);
// --send without the three values: the form asks for them, and its last
// screen shows the sending.
int run_form_and_send(const CommandLine& command);

}  // namespace front
