#pragma once

#include <vector>

#include "placement/pair_probe.h"
#include "platform/processors/cpu_topology.h"

namespace placement {

// The pairs worth choosing from, as the system describes its processors:
// among the allowed ones, the pairs that share the closest cache that not
// all of them share; when the system tells nothing of that kind, every pair.
// Neighbours come first, then ever further apart, and pairs of separate
// caches alternate, so that a probe cut short by its budget has still seen
// every processor. |level| gets the cache level they share (-1: none known).
std::vector<CpuPair> candidate_pairs(const platform::CpuTopology& topology, int& level);

}  // namespace placement
