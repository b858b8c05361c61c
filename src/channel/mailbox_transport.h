#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include "channel/line_transport.h"

namespace channel {

// The user-space transport: one cache line holds the state word, the message
// and the reply, so an exchange between two running threads moves that line
// once each way and makes no system call. A waiting side spins for up to
// |spin_limit| before it blocks in the kernel; with a single usable
// processor it blocks at once, whatever the limit.
//
// While |own_processors| is set (whoever places the two threads sets it
// while they have processors of their own) a waiting side spins longer and
// never backs off: the spin takes time from no one, and on a virtual machine
// waking a sleeping peer can take longer than the usual spin, so that two
// sides that sleep would go on waking each other slowly for the rest of the
// run. The flag must outlive the transport.
std::unique_ptr<LineTransport> make_mailbox_transport(const std::atomic<bool>& own_processors);
std::unique_ptr<LineTransport> make_mailbox_transport(const std::atomic<bool>& own_processors,
                                                      std::chrono::nanoseconds spin_limit);

// True while one side of |mailbox| (made by make_mailbox_transport) has
// given up spinning and blocks, or is about to block, in the kernel. Lets a
// test close the other end under a sleeping peer.
bool mailbox_has_sleeper(const LineTransport& mailbox);

}  // namespace channel
