#include "platform/processors/word_wait.h"

namespace platform {

// libstdc++ puts these straight on a futex for 32-bit words on Linux.
void wait_while_equal(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
  word.wait(expected, std::memory_order_acquire);
}

void wake_all_waiters(std::atomic<std::uint32_t>& word) { word.notify_all(); }

}  // namespace platform
