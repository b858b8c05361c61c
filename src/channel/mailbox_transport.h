#pragma once

#include <chrono>
#include <memory>

#include "platform/line_transport.h"

namespace platform {

// The user-space transport: one cache line holds the state word, the message
// and the reply, so an exchange between two running threads moves that line
// once each way and makes no system call. A waiting side spins for up to
// |spin_limit| before it blocks in the kernel (longer while the placement
// keeps the two threads on processors of their own); with a single usable
// processor it blocks at once, whatever the limit.
std::unique_ptr<LineTransport> make_mailbox_transport();
std::unique_ptr<LineTransport> make_mailbox_transport(
    std::chrono::nanoseconds spin_limit);

// True while one side of |mailbox| (made by make_mailbox_transport) has
// given up spinning and blocks, or is about to block, in the kernel. Lets a
// test close the other end under a sleeping peer.
bool mailbox_has_sleeper(const LineTransport& mailbox);

}  // namespace platform
