#include "platform/processors/word_wait.h"

#include <windows.h>

namespace platform {

// The C++ library's own atomic wait loses wake-ups in this toolchain; the
// system's address wait does not.
void wait_while_equal(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
  static_assert(sizeof(word) == sizeof(expected));
  WaitOnAddress(&word, &expected, sizeof expected, INFINITE);
}

void wake_all_waiters(std::atomic<std::uint32_t>& word) { WakeByAddressAll(&word); }

}  // namespace platform
