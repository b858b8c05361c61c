#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/jobs/print_options.h"
#include "front/jobs/run_generation.h"
#include "front/jobs/send_options.h"
#include "settings/config_location.h"
#include "toolpath/entered_values.h"

namespace front {

// What the arguments ask for. Values go through the same checks as the
// form's fields, so both accept and refuse the same texts.
struct CommandLine {
  // send: an existing file (--from) to a printer host, nothing generated;
  // print_file: an existing file (--from) to a printer over its port.
  enum class Action { form, generate, send, help, version, refuse, list_ports, print_file };
  Action action = Action::form;
  toolpath::EnteredValues values;
  std::string output_path = default_output_name;
  bool output_given = false;
  // The figures as JSON on standard output; the figures alone, no file.
  bool json = false;
  bool dry_run = false;
  // Off only for the benchmark, to measure what the summary costs.
  bool summarize = true;
  // The file to send instead of generating one (printing's is in |print|).
  std::optional<std::string> from_path;
  SendOptions send;
  // Printing over a serial port; with no values the form comes first.
  PrintOptions print;
  std::string error;  // one French line (ISO-8859-1), when refused
};

CommandLine parse_command_line(const std::vector<std::string>& arguments);

// --help; |config_place| is this system's configuration file, none when it
// has no place for one.
std::string usage_text(const std::optional<settings::ConfigPlace>& config_place);

// The output name that means standard output.
constexpr char standard_output_name[] = "-";

// Exit status of a refused command line.
constexpr int usage_exit_code = 2;

}  // namespace front
