#include "front/jobs/output_target_rules.h"

namespace front {

bool output_target_accepted(platform::TargetKind kind) {
  // Fed in one go, a printer's small receive buffer overflows and the
  // firmware runs the fragments it catches.
  return kind != platform::TargetKind::serial_port;
}

}  // namespace front
