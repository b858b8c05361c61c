#pragma once

#include <string>

#include "front/cli/command_line.h"
#include "platform/serial/serial_port.h"
#include "settings/config.h"

namespace front {

// --ports: the ports found, one a line, on standard output, each with the
// printers of |config| at it.
int list_ports_command(const settings::Config& config);

// Opens the port of --print (resolving "auto"), before anything is
// generated; false after a message on standard error.
bool open_print_port(const PrintOptions& options, platform::SerialPort& port);

// Prints the file at |path| on the opened port, with a progress line on
// standard error; |own_file| when it is the program's own file, sent as it
// is, made of |own_values| when they are known. Returns the exit status (a
// stop signal ends the process as it would).
int print_file(platform::SerialPort& port, const std::string& path, bool own_file,
               const PrintOptions& options, const toolpath::EnteredValues* own_values = nullptr);

// The command lines that print: --from FILE, the three values then the
// print, the form then the print.
int run_print_from_file(const CommandLine& command);
int run_generate_then_print(const CommandLine& command);
int run_form_then_print(const CommandLine& command);

}  // namespace front
