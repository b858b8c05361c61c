#include <new>
#include <string>
#include <vector>

#include "front/cli/command_line.h"
#include "front/cli/command_line_run.h"
#include "front/form/form_program.h"
#include "front/jobs/outcome_message.h"
#include "front/app/print_run.h"
#include "front/app/send_run.h"
#include "front/cli/version.h"
#include "front/jobs/named_targets.h"
#include "platform/program_arguments.h"
#include "platform/stop_signals.h"
#include "platform/user_output.h"
#include "settings/config_load.h"
#include "settings/config_location.h"

namespace {

// The configuration file, read only when the line names an entry or lists
// the ports: a broken file never stops a line that does not use it. Its
// faults refuse the line as the command line's own do.
settings::Config settle_configuration(front::CommandLine& command) {
  using Action = front::CommandLine::Action;
  const bool lists_ports = command.action == Action::list_ports;
  if (command.action == Action::refuse || command.action == Action::help ||
      command.action == Action::version ||
      (!lists_ports && !front::names_an_entry(command.print, command.send)))
    return {};
  settings::ConfigLoad load = settings::load_config();
  std::string refusal = std::move(load.error);
  if (load.config && !lists_ports)
    refusal = front::settle_named_targets(*load.config, command.print, command.send);
  if (!load.config || !refusal.empty()) {
    command.action = Action::refuse;
    command.error = "visor-gcode: " + refusal;
    return {};
  }
  return std::move(*load.config);
}

int run(const std::vector<std::string>& arguments) {
  front::CommandLine command = front::parse_command_line(arguments);
  settings::Config config = settle_configuration(command);
  switch (command.action) {
    case front::CommandLine::Action::form:
      if (command.print.print) return front::run_form_then_print(command);
      return command.send.url ? front::run_form_and_send(command) : front::run_form_program();
    case front::CommandLine::Action::list_ports:
      return front::list_ports_command(config);
    case front::CommandLine::Action::print_file:
      return front::run_print_from_file(command);
    case front::CommandLine::Action::help:
      return front::output_status(
          platform::write_output_text(front::usage_text(settings::config_place())));
    case front::CommandLine::Action::version:
      return front::output_status(platform::write_output_text(front::version_text()));
    case front::CommandLine::Action::refuse:
      (void)platform::write_error_text(command.error + "\n");
      return front::usage_exit_code;
    case front::CommandLine::Action::generate:
      if (command.print.print) return front::run_generate_then_print(command);
      return command.send.url ? front::run_generate_and_send(command)
                              : front::run_command_line(command);
    case front::CommandLine::Action::send:
      return front::run_send_only(command);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: the terminal layer then leaves the stop signals to us,
  // and no message can end the process by a closed pipe.
  platform::install_stop_signals();
  try {
    return run(platform::program_arguments(argc, argv));
  } catch (const std::bad_alloc&) {
    // The stack is unwound: the terminal is given back and no temporary
    // file is left. Whether the file was replaced is not known here.
    front::write_out_of_memory_line();
    return 1;
  }
}
