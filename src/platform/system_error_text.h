#pragma once

#include <string>

namespace platform {

// The system's own text for the error |code| (errno on Linux, the last
// error on Windows) in the user's language, as `ls` would show it, without a
// closing full stop. It comes marked for a message as a name is
// (shown_name): it is already in the character set that the console shows,
// not ISO-8859-1. Numbers in it are the system's; ours never go through the
// locale.
std::string system_error_text(int code);

}  // namespace platform
