#pragma once

#include <cstddef>
#include <string>

#include "printer/print_timings.h"
#include "settings/target_names.h"

// The options of printing over a serial port.
namespace front {

struct PrintOptions {
  bool list_ports = false;  // --ports
  bool print = false;       // --print PORT|NAME
  // As given: a port ("auto" takes the only one found) or a configured
  // printer's name, which settle_named_targets turns into its port.
  std::string port;
  int baud = 115200;
  bool baud_given = false;  // --baud, which goes over the printer's own
  bool from_given = false;  // --from FILE: an existing file, no generation
  std::string from_path;
  std::string log_path;     // --log FILE; empty: none
  // --rx-buffer BYTES: the board's receive buffer, which the lines in
  // flight never fill.
  std::size_t receive_buffer_bytes = printer::PrintTimings{}.receive_buffer_bytes;
  bool receive_buffer_given = false;
  // Options that do not go with printing, seen among the others.
  bool send_given = false;
};

// The name of --print that takes the only port found.
constexpr const char* automatic_port_name = settings::automatic_port_word;

}  // namespace front
