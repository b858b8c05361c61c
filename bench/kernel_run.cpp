/*
 * Runs the program's own command-line path inside the benchmark process, with
 * make_kernel_transport as the maker of its stream; an action other than generate yields the usage
 * exit code.
 */
#include "kernel_run.h"

#include "front/cli/command_line.h"
#include "front/cli/command_line_run.h"
#include "kernel_transport.h"
#include "platform/stop_signals.h"

namespace bench {

int kernel_run(const std::vector<std::string>& arguments) {
  // As the program does first of all.
  platform::install_stop_signals();
  const front::CommandLine command = front::parse_command_line(arguments);
  if (command.action != front::CommandLine::Action::generate) return front::usage_exit_code;
  return front::run_command_line(command, nullptr, make_kernel_transport);
}

}  // namespace bench
