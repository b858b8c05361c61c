#pragma once

#include <memory>

#include "channel/line_transport.h"

namespace bench {

// The system's own unnamed stream between the two threads (a socket pair on
// POSIX systems); every read and write is a system call. Null when the system
// refuses one.
std::unique_ptr<channel::LineTransport> make_kernel_transport();

}  // namespace bench
