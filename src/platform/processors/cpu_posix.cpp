/*
 * Counts the processors in the calling thread's affinity mask on Linux. Elsewhere, or when that
 * query fails, it takes the number of processors online.
 */
#include "platform/processors/cpu.h"

#include <cerrno>
#include <cstddef>

#include <sched.h>
#include <unistd.h>

namespace platform {

int usable_cpu_count() {
#if defined(__linux__)
  // Grows the set while the kernel finds it too small for its processors.
  for (int capacity = CPU_SETSIZE; capacity <= (1 << 16); capacity *= 2) {
    cpu_set_t* set = CPU_ALLOC(capacity);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(capacity);
    CPU_ZERO_S(size, set);
    const int result = sched_getaffinity(0, size, set);
    const int count = result == 0 ? CPU_COUNT_S(size, set) : 0;
    // Saved before CPU_FREE, which may change errno; the loop goes on only for EINVAL, with a set
    // twice as large.
    const int error = errno;
    CPU_FREE(set);
    if (result == 0) return count > 0 ? count : 1;
    if (error != EINVAL) break;
  }
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace platform
