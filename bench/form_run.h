#pragma once

#include <optional>
#include <string>

namespace bench {

// Types the usual values into the form of |visor| running in a tmux
// terminal of 120 x 30 in |dir|, and returns the seconds from the last
// Enter until the print file is in place; nothing when tmux is missing or
// the form did not get there.
std::optional<double> time_form_run(const std::string& visor, const std::string& dir);

}  // namespace bench
