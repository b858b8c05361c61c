#pragma once

#include <memory>

#include "platform/line_transport.h"

namespace platform {

// The system's own unnamed stream between the two threads (a socket pair on
// POSIX systems); every read and write is a system call. Null when the system
// refuses one.
std::unique_ptr<LineTransport> make_kernel_transport();

}  // namespace platform
