#pragma once

namespace platform {

// Processors this process may run on (its affinity mask), at least 1. A
// process started with `taskset -c 0` gets 1: its two threads then share one
// processor and a waiting thread must never spin against the other.
int usable_cpu_count();

// Tells the processor that the caller is in a spin-wait loop.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  __asm__ __volatile__("yield");
#endif
}

}  // namespace platform
