#pragma once

#include "toolpath/generator_state.h"

// Turning a list of X coordinates into extruding moves along X.
namespace toolpath {

// Appends start, start + 0.04, ... while the value is strictly below |end|;
// the list is not cleared first.
void build_ascending(SweepList& list, float start, float end);
void sweep_x_forward(Generator& generator, const SweepList& list);
// Walks the list last to first.
void sweep_x_backward(Generator& generator, const SweepList& list);
// One "G1 F<speed text> E<e> X<x>" move; E grows by 0.003 first.
void emit_x(Generator& generator, float value);

}  // namespace toolpath
