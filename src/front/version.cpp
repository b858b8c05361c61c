#include "front/version.h"

namespace front {

// Handed in by the build from the project's version, its only home.
const char program_version[] = VISOR_GCODE_VERSION;

}  // namespace front
