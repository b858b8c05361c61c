#pragma once

#include <atomic>
#include <cstdint>

// Blocking on a 32-bit word in shared memory until another thread changes
// it, with the system's own address-wait call: the slow path of the
// mailbox, taken only when the peer is not running.
namespace platform {

// Returns once |word| may no longer hold |expected| (spurious returns are
// allowed; callers check again).
void wait_while_equal(std::atomic<std::uint32_t>& word, std::uint32_t expected);
void wake_all_waiters(std::atomic<std::uint32_t>& word);

}  // namespace platform
