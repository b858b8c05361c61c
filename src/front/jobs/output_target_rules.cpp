#include "front/jobs/output_target_rules.h"

namespace front {

bool output_target_accepted(platform::TargetKind kind) {
  // Fed in one go, a printer's small receive buffer overflows and the
  // firmware runs the fragments it catches. The console or the terminal on
  // a serial line leads to the same kind of port.
  return kind != platform::TargetKind::serial_port &&
         kind != platform::TargetKind::serial_line_terminal;
}

}  // namespace front
