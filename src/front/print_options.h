#pragma once

#include <string>
#include <vector>
#include "text/latin1_literal.h"

// The options of printing over a serial port, taken out of the arguments
// before the rest is read.
namespace front {

struct PrintOptions {
  bool list_ports = false;  // --ports
  bool print = false;       // --print PORT
  std::string port;         // as given; "auto" takes the only one found
  int baud = 115200;
  bool from_given = false;  // --from FILE: an existing file, no generation
  std::string from_path;
  std::string log_path;     // --log FILE; empty: none
  // Options that do not go with printing, seen among the others.
  bool send_given = false;
};

// The name of --print that takes the only port found.
constexpr char automatic_port_name[] = "auto";

// Moves the printing options of |arguments| into |options| and the others
// into |rest|, in order; returns the refusal line, or an empty text.
std::string take_print_options(const std::vector<std::string>& arguments,
                               PrintOptions& options, std::vector<std::string>& rest);

// Its lines of --help; a constant, ready before any other static text.
inline constexpr const char* print_usage_text =
    "  --print PORT          imprime le fichier sur l'imprimante branchée à PORT\n"
    "                        (/dev/ttyUSB0, COM3; auto: le seul port trouvé)\n"
    "  --baud N              vitesse du port, 115200 par défaut (souvent 250000)\n"
    "  --from FICHIER        avec --print: imprime ce fichier G-code, sans en générer\n"
    "  --log FICHIER         avec --print: note tout l'échange avec l'imprimante\n"
    "  --ports               liste les ports série trouvés\n"_latin1;


}  // namespace front
