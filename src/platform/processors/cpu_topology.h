#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// What the system tells of its processors and their caches, and the calls
// that keep a thread on some of them.
namespace platform {

// Processors that share one cache. Level 0 stands for the hardware threads
// of one core; 1 to 3 are the cache levels.
struct CacheGroup {
  int level = 0;
  std::vector<int> cpus;  // ascending
  bool operator==(const CacheGroup&) const = default;
};

struct CpuTopology {
  std::vector<int> allowed;        // where the calling thread may run, ascending
  // Each group once; empty when the system says nothing, and maybe when
  // fewer than three processors are allowed.
  std::vector<CacheGroup> groups;
};

// The system's view, for the calling thread.
CpuTopology read_cpu_topology();

// Reads a processor list as Linux writes it ("0-3,8,10-11\n"), ascending;
// empty when the text is not one.
std::vector<int> parse_cpu_list(std::string_view text);

// Keeps the calling thread on |cpus| (numbers as in CpuTopology).
bool set_current_thread_cpus(const std::vector<int>& cpus);

// Names one thread of this process so that another thread can move it or
// read how long it waited for a processor.
class ThreadHandle {
 public:
  ThreadHandle() = default;
  ThreadHandle(ThreadHandle&& other) noexcept : native_(other.native_) { other.native_ = none; }
  ThreadHandle& operator=(ThreadHandle&& other) noexcept;
  ~ThreadHandle();

  static ThreadHandle current();
  bool valid() const { return native_ != none; }
  bool set_cpus(const std::vector<int>& cpus) const;
  // Time the thread was ready to run but had no processor (on Windows: time
  // it did not run at all) since it started; empty when the system won't say.
  std::optional<std::chrono::nanoseconds> waiting_time() const;

 private:
  static constexpr std::intptr_t none = -1;
  explicit ThreadHandle(std::intptr_t native) : native_(native) {}
  void close();
  std::intptr_t native_ = none;
};

}  // namespace platform
