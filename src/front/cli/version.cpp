#include "front/cli/version.h"

#include "text/latin1_literal.h"

namespace front {

// Handed in by the build from the project's version and copyright years,
// their only home.
const char program_version[] = VISOR_GCODE_VERSION;

std::string version_text() {
  return std::string("visor-gcode ") + program_version + "\n" +
         "Copyright © "_latin1 + VISOR_GCODE_COPYRIGHT_YEARS + " les auteurs de visor-gcode\n" +
         "Licence GPLv3+ : GNU GPL version 3 ou ultérieure <https://gnu.org/licenses/gpl.html>\n"
         "Ceci est un logiciel libre. Vous êtes libre de le modifier et de le redistribuer.\n"
         "Ce logiciel n'est accompagné d'ABSOLUMENT AUCUNE GARANTIE, dans les limites\n"
         "permises par la loi.\n"_latin1;
}

}  // namespace front
