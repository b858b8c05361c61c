/*
 * Reads processors and caches from Windows and pins threads with group affinities. Processor
 * numbers in the public calls are converted to a group and mask on the way in by affinity_of() and
 * back by cpus_of(). Everything stays within one processor group: the topology covers the
 * caller's, and a list that spans two is refused. A ThreadHandle owns a real thread handle here
 * and has to close it.
 */
#include "platform/processors/cpu_topology.h"

#include <windows.h>

#include <memory>

namespace platform {
namespace {

// Processor numbers are group * 64 + the bit in the group's mask; a thread
// runs within one group, so only the caller's group counts.
constexpr int group_width = 64;

bool current_group_affinity(GROUP_AFFINITY& affinity) {
  return GetThreadGroupAffinity(GetCurrentThread(), &affinity) != 0;
}

// Group 1 with mask 0b101 gives 64 and 66; going up bit by bit keeps the list ascending.
std::vector<int> cpus_of(const GROUP_AFFINITY& affinity) {
  std::vector<int> cpus;
  for (int bit = 0; bit < group_width; ++bit) {
    if (affinity.Mask & (KAFFINITY(1) << bit)) cpus.push_back(affinity.Group * group_width + bit);
  }
  return cpus;
}

// The first processor decides the group: {65, 67} gives group 1 and mask 0b1010, while {63, 64}
// fails because 64 lies in the next group.
bool affinity_of(const std::vector<int>& cpus, GROUP_AFFINITY& affinity) {
  if (cpus.empty()) return false;
  affinity = GROUP_AFFINITY{};
  affinity.Group = static_cast<WORD>(cpus.front() / group_width);
  for (int cpu : cpus) {
    if (cpu < 0 || cpu / group_width != affinity.Group) return false;
    affinity.Mask |= KAFFINITY(1) << (cpu % group_width);
  }
  return true;
}

void add_group(std::vector<CacheGroup>& groups, int level, const GROUP_AFFINITY& mask,
               WORD own_group) {
  // Processors of another group are not in the allowed list, so their caches are of no use to the
  // caller.
  if (mask.Group != own_group || mask.Mask == 0) return;
  CacheGroup group{level, cpus_of(mask)};
  for (const CacheGroup& known : groups) {
    // The level counts in the comparison: a core and its first-level cache with the same
    // processors are both kept.
    if (known == group) return;
  }
  groups.push_back(std::move(group));
}

}  // namespace

CpuTopology read_cpu_topology() {
  CpuTopology topology;
  GROUP_AFFINITY own{};
  if (!current_group_affinity(own)) return topology;
  topology.allowed = cpus_of(own);

  DWORD length = 0;
  // This call only asks for the size: with no buffer it fails and sets length.
  GetLogicalProcessorInformationEx(RelationAll, nullptr, &length);
  if (length == 0) return topology;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[length]);
  if (buffer == nullptr) return topology;
  auto* first = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.get());
  // On failure the caller still gets the allowed processors, just without groups.
  if (!GetLogicalProcessorInformationEx(RelationAll, first, &length)) return topology;
  for (DWORD at = 0; at < length;) {
    const auto* entry =
        reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(buffer.get() + at);
    // Entries differ in length, so Size is the only way to the next one; a zero would keep the
    // loop here forever.
    if (entry->Size == 0) break;
    if (entry->Relationship == RelationProcessorCore) {
      for (WORD g = 0; g < entry->Processor.GroupCount; ++g) {
        add_group(topology.groups, 0, entry->Processor.GroupMask[g], own.Group);
      }
    } else if (entry->Relationship == RelationCache && entry->Cache.Type != CacheInstruction &&
               entry->Cache.Level >= 1) {
      add_group(topology.groups, entry->Cache.Level, entry->Cache.GroupMask, own.Group);
    }
    at += entry->Size;
  }
  return topology;
}

bool set_current_thread_cpus(const std::vector<int>& cpus) {
  GROUP_AFFINITY affinity;
  return affinity_of(cpus, affinity) &&
         SetThreadGroupAffinity(GetCurrentThread(), &affinity, nullptr) != 0;
}

ThreadHandle ThreadHandle::current() {
  // GetCurrentThread() returns a pseudo handle that means whichever thread uses it. Another thread
  // needs this duplicate to reach the one that called current().
  HANDLE handle = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &handle,
                       THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION, FALSE, 0)) {
    return ThreadHandle();
  }
  return ThreadHandle(reinterpret_cast<std::intptr_t>(handle));
}

void ThreadHandle::close() {
  // An empty or moved-from handle holds none and is skipped, so each duplicate is closed once.
  if (native_ != none) CloseHandle(reinterpret_cast<HANDLE>(native_));
  native_ = none;
}

bool ThreadHandle::set_cpus(const std::vector<int>& cpus) const {
  GROUP_AFFINITY affinity;
  return valid() && affinity_of(cpus, affinity) &&
         SetThreadGroupAffinity(reinterpret_cast<HANDLE>(native_), &affinity, nullptr) != 0;
}

std::optional<std::chrono::nanoseconds> ThreadHandle::waiting_time() const {
  if (!valid()) return std::nullopt;
  // The system keeps no run-queue time per thread: what the thread did not
  // run since it started, blocked or waiting, stands for it.
  FILETIME created, exited, kernel, user, now;
  if (!GetThreadTimes(reinterpret_cast<HANDLE>(native_), &created, &exited, &kernel, &user)) {
    return std::nullopt;
  }
  GetSystemTimePreciseAsFileTime(&now);
  auto ticks = [](const FILETIME& t) {
    return static_cast<long long>(static_cast<unsigned long long>(t.dwHighDateTime) << 32 |
                                  t.dwLowDateTime);
  };
  // FILETIME counts units of 100 ns. A thread created 50,000 units ago that ran 10,000 in the
  // kernel and 15,000 in user mode was idle for 25,000, or 2.5 ms.
  const long long idle = ticks(now) - ticks(created) - ticks(kernel) - ticks(user);
  // The times come from separate calls, so the difference can fall below zero; that counts as no
  // wait.
  return std::chrono::nanoseconds(idle > 0 ? idle * 100 : 0);
}

}  // namespace platform
