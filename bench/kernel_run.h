#pragma once

#include <string>
#include <vector>

namespace bench {

// The command-line run of the program, |arguments| as its own, with the
// lines carried over the system's own stream instead of the mailbox: what
// the comparison (k) times. Returns the program's exit status.
int kernel_run(const std::vector<std::string>& arguments);

}  // namespace bench
