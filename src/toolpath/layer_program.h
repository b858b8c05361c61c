#pragma once

#include "toolpath/generator_state.h"

namespace toolpath {

// The visor itself: five base strips of X sweeps, a travel back to the
// start point, then 242 zig-zag cycles climbing 0.7 mm each.
void run_layer_program(Generator& generator);

}  // namespace toolpath
