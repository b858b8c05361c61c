#include "placement/topology.h"

#include <algorithm>
#include <iterator>

namespace placement {
namespace {

std::vector<int> intersection(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  return both;
}

// Neighbours first, then ever further apart, so that a probe cut short by
// its budget has still seen every processor.
std::vector<CpuPair> spread_pairs(const std::vector<int>& cpus) {
  std::vector<CpuPair> pairs;
  for (std::size_t distance = 1; distance < cpus.size(); ++distance) {
    for (std::size_t i = 0; i + distance < cpus.size(); ++i) {
      pairs.push_back({cpus[i], cpus[i + distance]});
    }
  }
  return pairs;
}

// Takes one pair from each list in turn.
std::vector<CpuPair> interleave(const std::vector<std::vector<CpuPair>>& lists) {
  std::vector<CpuPair> pairs;
  for (std::size_t i = 0;; ++i) {
    bool any = false;
    for (const std::vector<CpuPair>& list : lists) {
      if (i < list.size()) {
        pairs.push_back(list[i]);
        any = true;
      }
    }
    if (!any) return pairs;
  }
}

}  // namespace

std::vector<CpuPair> candidate_pairs(const platform::CpuTopology& topology, int& level) {
  const std::vector<int>& allowed = topology.allowed;
  // A group that holds every allowed processor tells nothing; the closest
  // level that tells something wins.
  level = -1;
  std::vector<std::vector<int>> closest;
  for (const platform::CacheGroup& group : topology.groups) {
    std::vector<int> members = intersection(group.cpus, allowed);
    if (members.size() < 2 || members.size() == allowed.size()) continue;
    if (level != -1 && group.level > level) continue;
    if (group.level != level) closest.clear();
    level = group.level;
    if (std::find(closest.begin(), closest.end(), members) == closest.end()) {
      closest.push_back(std::move(members));
    }
  }
  if (level == -1) return spread_pairs(allowed);
  std::vector<std::vector<CpuPair>> lists;
  for (const std::vector<int>& members : closest) lists.push_back(spread_pairs(members));
  return interleave(lists);
}

}  // namespace placement
