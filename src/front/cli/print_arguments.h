#pragma once

#include <string>
#include <vector>

#include "front/jobs/print_options.h"
#include "text/latin1_literal.h"

// The printing options, taken out of the arguments before the rest is read.
namespace front {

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
