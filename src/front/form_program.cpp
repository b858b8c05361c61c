/*
 * Prints one line on the error output that points to --help, then returns 1.
 */
#include "front/form_program.h"

#include <cstdio>

namespace front {

int run_form_program() {
  std::fputs("visor-gcode: le formulaire n'est pas encore disponible; "
             "utilisez --help pour le mode ligne de commande.\n", stderr);
  return 1;
}

}  // namespace front
