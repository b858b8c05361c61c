#pragma once

#include <string>
#include <vector>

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
inline constexpr char print_usage_text[] =
    "  --print PORT          imprime le fichier sur l'imprimante branch\xE9" "e \xE0 PORT\n"
    "                        (/dev/ttyUSB0, COM3; auto: le seul port trouv\xE9)\n"
    "  --baud N              vitesse du port, 115200 par d\xE9" "faut (souvent 250000)\n"
    "  --from FICHIER        avec --print: imprime ce fichier G-code, sans en g\xE9n\xE9rer\n"
    "  --log FICHIER         avec --print: note tout l'\xE9" "change avec l'imprimante\n"
    "  --ports               liste les ports s\xE9rie trouv\xE9s\n";


}  // namespace front
