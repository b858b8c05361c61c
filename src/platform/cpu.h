#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Processors this process may run on (its affinity mask), at least 1. A
// process started with `taskset -c 0` gets 1: its two threads then share one
// processor and a waiting thread must never spin against the other.
int usable_cpu_count();

// True while the thread placement keeps the channel's two threads on
// processors of their own. A waiting side then spins longer and never backs
// off: the spin takes time from no one, and on a virtual machine waking a
// sleeping peer can take longer than the usual spin, so that two sides that
// sleep would go on waking each other slowly for the rest of the run.
bool channel_threads_have_own_processors();
void set_channel_threads_have_own_processors(bool own);

// Replies given on the channel so far in this process. The receiving side
// counts them; the thread placement reads the count to see how fast the run
// goes.
namespace detail {
// Kept on a line of its own so that the watcher's reads do not disturb the
// channel's.
struct alignas(128) ReplyCount {
  std::atomic<std::uint64_t> value{0};
};
inline ReplyCount channel_reply_count;
}  // namespace detail

inline std::uint64_t channel_replies() {
  return detail::channel_reply_count.value.load(std::memory_order_relaxed);
}

// Once per line, inline: one thread counts, so a plain store does.
inline void count_channel_reply() {
  std::atomic<std::uint64_t>& count = detail::channel_reply_count.value;
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

// Tells the processor that the caller is in a spin-wait loop.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
  __asm__ __volatile__("yield");
#endif
}

}  // namespace platform
