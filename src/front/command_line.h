#pragma once

#include <string>
#include <vector>

#include "platform/line_transport.h"
#include "toolpath/entered_values.h"

namespace front {

// What the arguments ask for. Values go through the same checks as the
// form's fields, so both accept and refuse the same texts.
struct CommandLine {
  enum class Action { form, generate, help, version, refuse };
  Action action = Action::form;
  toolpath::EnteredValues values;
  std::string output_path = "rodeza0.g";
  platform::TransportKind transport = platform::TransportKind::mailbox;
  std::string error;  // one French line (ISO-8859-1), when refused
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

extern const char usage_text[];

// Exit status of a refused command line.
constexpr int usage_exit_code = 2;

// Runs the generation for a parsed command line; returns the exit status.
int run_command_line(const CommandLine& command);

}  // namespace front
