#pragma once

#include <optional>
#include <string>

namespace platform {

// The value of the environment variable |name| (ASCII), in UTF-8 on
// Windows, the system's own bytes elsewhere; none when it is not set. An
// empty value is returned as it is: what it means is the caller's to say.
std::optional<std::string> environment_variable(const char* name);

}  // namespace platform
