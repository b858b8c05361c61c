#pragma once

#include <chrono>
#include <cstddef>

#include "placement/pair_probe.h"
#include "platform/processors/cpu_topology.h"

namespace placement {

enum class PlacementBasis {
  off,            // asked not to place
  one_processor,  // nothing to choose; nothing is pinned
  two_processors, // nothing to choose; nothing is pinned either
  topology,       // the only pair sharing the closest cache
  probe,          // the fastest measured pair
  unmeasured,     // the probe measured nothing; nothing is pinned
};

struct PlacementChoice {
  PlacementBasis basis = PlacementBasis::off;
  bool pinned = false;
  CpuPair pair;              // first: the receiving thread, second: the generator
  int shared_level = -1;     // the cache level the candidates share; -1: none known
  std::size_t candidates = 0;
  std::size_t measured = 0;
  double round_trip_ns = 0;  // the chosen pair's, when measured
  std::chrono::nanoseconds probe_time{0};
};

// The choice itself, among candidate_pairs(): more than one candidate goes
// to |probe|, again with the pairs it did not measure while that is more
// than half of them (at most three passes).
PlacementChoice choose_placement(const platform::CpuTopology& topology, PairProbe& probe);

}  // namespace placement
