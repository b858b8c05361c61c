/*
 * Parses processor lists and moves ThreadHandle ownership, the parts that need no system call of
 * their own.
 */
#include "platform/processors/cpu_topology.h"

#include <algorithm>
#include <charconv>

namespace platform {

// Takes one range per round: "0-3,8" adds 0 to 3, then 8 as a range of one. A malformed piece
// empties the whole result, so no caller gets half a list.
std::vector<int> parse_cpu_list(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  std::vector<int> cpus;
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (at < end) {
    int first = 0;
    std::from_chars_result read = std::from_chars(at, end, first);
    // from_chars accepts a minus sign, so "-1" parses and has to be refused here.
    if (read.ec != std::errc() || first < 0) return {};
    int last = first;
    if (read.ptr < end && *read.ptr == '-') {
      read = std::from_chars(read.ptr + 1, end, last);
      if (read.ec != std::errc() || last < first) return {};
    }
    const char* const next = read.ptr;
    // Far more than any machine has: a corrupt list must not eat the memory.
    if (last - first > (1 << 16)) return {};
    for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    if (next < end && *next != ',') return {};
    at = next + 1;
    if (next < end && at == end) return {};  // a trailing comma
  }
  // Ranges may overlap or come out of order: "5,1-2" gives 1, 2, 5.
  std::sort(cpus.begin(), cpus.end());
  cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
  return cpus;
}

ThreadHandle& ThreadHandle::operator=(ThreadHandle&& other) noexcept {
  if (this != &other) {
    close();
    native_ = other.native_;
    // Leaves the source empty, so its destructor does not close the handle taken over here.
    other.native_ = none;
  }
  return *this;
}

ThreadHandle::~ThreadHandle() { close(); }

}  // namespace platform
