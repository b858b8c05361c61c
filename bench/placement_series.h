#pragma once

#include <string>
#include <vector>

namespace bench {

// The spread of whole runs with and without the thread placement, beside the
// floor: interleaved rounds of the three, then for each the median, the
// 13th of 15 and the slowest, and what the probe costs. True when every run
// succeeded.
bool placement_series(const std::vector<std::string>& run_argv,
                      const std::vector<std::string>& floor_argv);

}  // namespace bench
