#pragma once

#include "platform/files/target_facts.h"

namespace front {

// Whether the print file may go to a target of |kind|. A serial port is
// refused: it is the printer itself, which takes the file line by line
// (--print), never in one go; so is the console or the terminal while it is
// a serial line.
bool output_target_accepted(platform::TargetKind kind);

}  // namespace front
