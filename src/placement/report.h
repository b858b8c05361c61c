#pragma once

#include <string>
#include <vector>

#include "placement/choice.h"
#include "placement/pair_watch.h"
#include "platform/processors/cpu_topology.h"

// What the placement tells the person measuring (VISOR_PLACEMENT=report):
// diagnostics in English on standard error, never part of a run's outcome.
namespace placement {

// The processors as the system showed them, what was chosen and why.
std::string describe_placement(const platform::CpuTopology& topology,
                               const PlacementChoice& choice);

// One thing the watcher did during a run, |after_seconds| into it.
struct WatchEvent {
  double after_seconds = 0;
  WatchVerdict verdict;
  CpuPair pair;
  bool unmoved = false;  // a new choice that found no pair free; then:
  PlacementChoice unmoved_choice;
};
std::string describe_event(const WatchEvent& event);

// How long each thread waited for its processor, and the paces of the
// periods watched (lines a second), as the report's last parts.
std::string describe_waits(double receiver_ms, double generator_ms);
std::string describe_paces(const std::vector<double>& paces, int period_ms);

}  // namespace placement
