#include "placement/choice.h"

#include <vector>

#include "placement/topology.h"

namespace placement {
namespace {

using clock = std::chrono::steady_clock;

// Passes over the pairs not measured yet, while fewer than half are.
constexpr int probe_passes = 3;

}  // namespace

PlacementChoice choose_placement(const platform::CpuTopology& topology, PairProbe& probe) {
  PlacementChoice choice;
  const std::vector<int>& allowed = topology.allowed;
  if (allowed.size() < 2) {
    choice.basis = PlacementBasis::one_processor;
    return choice;
  }
  // With two there is nothing to choose, and pinned the threads ran slower
  // than where the system puts them: it can still let them share one
  // processor while the other is busy.
  if (allowed.size() == 2) {
    choice.basis = PlacementBasis::two_processors;
    choice.pair = {allowed[0], allowed[1]};
    choice.candidates = 1;
    return choice;
  }
  const std::vector<CpuPair> candidates = candidate_pairs(topology, choice.shared_level);
  choice.candidates = candidates.size();
  if (candidates.size() == 1) {
    choice.basis = PlacementBasis::topology;
    choice.pinned = true;
    choice.pair = candidates[0];
    return choice;
  }
  const clock::time_point start = clock::now();
  // On a loaded machine a pass misses the pairs whose processors were busy
  // just then, maybe every fast one; a run on a slow pair takes several
  // times as long as another pass.
  std::vector<double> results(candidates.size(), unmeasured);
  std::vector<std::size_t> pending(candidates.size());
  for (std::size_t i = 0; i < pending.size(); ++i) pending[i] = i;
  for (int pass = 0; pass < probe_passes && 2 * pending.size() > candidates.size(); ++pass) {
    std::vector<CpuPair> asked;
    for (std::size_t i : pending) asked.push_back(candidates[i]);
    const std::vector<double> answers = probe.measure(asked);
    std::vector<std::size_t> missed;
    for (std::size_t k = 0; k < pending.size(); ++k) {
      if (k < answers.size() && answers[k] != unmeasured) {
        results[pending[k]] = answers[k];
      } else {
        missed.push_back(pending[k]);
      }
    }
    pending = std::move(missed);
  }
  choice.probe_time = std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - start);
  choice.basis = PlacementBasis::unmeasured;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (results[i] == unmeasured) continue;
    ++choice.measured;
    if (!choice.pinned || results[i] < choice.round_trip_ns) {
      choice.basis = PlacementBasis::probe;
      choice.pinned = true;
      choice.pair = candidates[i];
      choice.round_trip_ns = results[i];
    }
  }
  return choice;
}

}  // namespace placement
