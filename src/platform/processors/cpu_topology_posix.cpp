#include "platform/processors/cpu_topology.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace platform {
namespace {

#if defined(__linux__)

// A processor set as large as the kernel's; grows while the kernel finds it
// too small.
class CpuSet {
 public:
  explicit CpuSet(int capacity) : capacity_(capacity), set_(CPU_ALLOC(capacity)) {
    if (set_ != nullptr) CPU_ZERO_S(size(), set_);
  }
  ~CpuSet() {
    if (set_ != nullptr) CPU_FREE(set_);
  }
  CpuSet(const CpuSet&) = delete;
  CpuSet& operator=(const CpuSet&) = delete;

  bool ok() const { return set_ != nullptr; }
  std::size_t size() const { return CPU_ALLOC_SIZE(capacity_); }
  cpu_set_t* get() { return set_; }
  bool add(int cpu) {
    if (cpu < 0 || cpu >= capacity_) return false;
    CPU_SET_S(static_cast<std::size_t>(cpu), size(), set_);
    return true;
  }
  std::vector<int> members() const {
    std::vector<int> cpus;
    for (int cpu = 0; cpu < capacity_; ++cpu) {
      if (CPU_ISSET_S(static_cast<std::size_t>(cpu), size(), set_)) cpus.push_back(cpu);
    }
    return cpus;
  }

 private:
  int capacity_;
  cpu_set_t* set_;
};

constexpr int largest_cpu_set = 1 << 16;

std::vector<int> thread_cpus(pid_t thread) {
  for (int capacity = CPU_SETSIZE; capacity <= largest_cpu_set; capacity *= 2) {
    CpuSet set(capacity);
    if (!set.ok()) break;
    if (sched_getaffinity(thread, set.size(), set.get()) == 0) return set.members();
    if (errno != EINVAL) break;
  }
  return {};
}

bool set_thread_cpus(pid_t thread, const std::vector<int>& cpus) {
  if (cpus.empty()) return false;
  CpuSet set(std::max(CPU_SETSIZE, cpus.back() + 1));
  if (!set.ok()) return false;
  for (int cpu : cpus) {
    if (!set.add(cpu)) return false;
  }
  return sched_setaffinity(thread, set.size(), set.get()) == 0;
}

// The files read here are a line each. Returns the count read into
// |buffer|, 0 when there is nothing to read; allocates nothing.
std::size_t read_small_file(const char* path, char* buffer, std::size_t capacity) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t count;
  while ((count = read(fd, buffer, capacity)) < 0 && errno == EINTR) {
  }
  close(fd);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::string read_small_file(const std::string& path) {
  char buffer[512];
  return std::string(buffer, read_small_file(path.c_str(), buffer, sizeof buffer));
}

void add_group(std::vector<CacheGroup>& groups, int level, std::vector<int> cpus) {
  if (cpus.empty()) return;
  CacheGroup group{level, std::move(cpus)};
  if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
    groups.push_back(std::move(group));
  }
}

bool covered(const std::vector<CacheGroup>& groups, int level, int cpu) {
  return std::any_of(groups.begin(), groups.end(), [&](const CacheGroup& g) {
    return g.level == level && std::binary_search(g.cpus.begin(), g.cpus.end(), cpu);
  });
}

// What one cache index stands for, the same on every processor.
struct CacheIndex {
  int level = 0;  // 0: an instruction cache or an unreadable one, skipped
};

std::vector<CacheIndex> read_cache_indices(int cpu) {
  std::vector<CacheIndex> indices;
  const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cache/index";
  for (int index = 0;; ++index) {
    const std::string cache = base + std::to_string(index);
    const std::vector<int> level = parse_cpu_list(read_small_file(cache + "/level"));
    if (level.empty()) break;
    const bool instructions = read_small_file(cache + "/type").starts_with("Instruction");
    indices.push_back({level.size() == 1 && !instructions ? level[0] : 0});
  }
  return indices;
}

// Reading sysfs is slow enough to count at start: a group already seen
// through one of its members is not read again.
void read_groups_of(int cpu, const std::vector<CacheIndex>& indices,
                    std::vector<CacheGroup>& groups) {
  const std::string base = "/sys/devices/system/cpu/cpu" + std::to_string(cpu);
  if (!covered(groups, 0, cpu)) {
    add_group(groups, 0, parse_cpu_list(read_small_file(base + "/topology/thread_siblings_list")));
  }
  for (std::size_t index = 0; index < indices.size(); ++index) {
    const int level = indices[index].level;
    if (level < 1 || covered(groups, level, cpu)) continue;
    add_group(groups, level,
              parse_cpu_list(read_small_file(base + "/cache/index" + std::to_string(index) +
                                             "/shared_cpu_list")));
  }
}

#endif

}  // namespace

CpuTopology read_cpu_topology() {
  CpuTopology topology;
#if defined(__linux__)
  topology.allowed = thread_cpus(0);
  // With two processors or fewer the caches change no choice, and reading
  // them costs a good part of a millisecond.
  if (topology.allowed.size() < 3) return topology;
  const std::vector<CacheIndex> indices = read_cache_indices(topology.allowed.front());
  for (int cpu : topology.allowed) read_groups_of(cpu, indices, topology.groups);
#endif
  return topology;
}

bool set_current_thread_cpus(const std::vector<int>& cpus) {
#if defined(__linux__)
  return set_thread_cpus(0, cpus);
#else
  (void)cpus;
  return false;
#endif
}

ThreadHandle ThreadHandle::current() {
#if defined(__linux__)
  return ThreadHandle(static_cast<std::intptr_t>(gettid()));
#else
  return ThreadHandle();
#endif
}

void ThreadHandle::close() { native_ = none; }

bool ThreadHandle::set_cpus(const std::vector<int>& cpus) const {
#if defined(__linux__)
  return valid() && set_thread_cpus(static_cast<pid_t>(native_), cpus);
#else
  (void)cpus;
  return false;
#endif
}

std::optional<std::chrono::nanoseconds> ThreadHandle::waiting_time() const {
#if defined(__linux__)
  if (!valid()) return std::nullopt;
  // Without allocating: the generator thread asks when its work is over,
  // where running out of memory must still end the run cleanly.
  char path[64] = "/proc/self/task/";
  constexpr char file[] = "/schedstat";
  char* const path_end = path + sizeof path - sizeof file;
  char* at = std::find(path, path_end, '\0');
  const std::to_chars_result number = std::to_chars(at, path_end, native_);
  if (number.ec != std::errc()) return std::nullopt;
  std::copy(file, file + sizeof file, number.ptr);
  // Time on the processor, then time spent runnable in the run queue.
  char text[128];
  const std::size_t length = read_small_file(path, text, sizeof text);
  const char* const text_end = text + length;
  const char* const space = std::find(static_cast<const char*>(text), text_end, ' ');
  if (space == text_end) return std::nullopt;
  long long waited = 0;
  const char* from = space + 1;
  const auto [end, error] = std::from_chars(from, text_end, waited);
  if (error != std::errc() || end == from) return std::nullopt;
  return std::chrono::nanoseconds(waited);
#else
  return std::nullopt;
#endif
}

}  // namespace platform
