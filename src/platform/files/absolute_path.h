#pragma once

#include <string>

namespace platform {

// |path| from the root, the current folder put before a relative one (no
// link is followed, nothing need exist); |path| as it is when the current
// folder is not known.
std::string absolute_path(const std::string& path);

}  // namespace platform
