#pragma once

#include <limits>
#include <memory>
#include <vector>

// Where the two threads of the lock-step channel run. Each line crosses
// between them twice, so a run's time depends mostly on how fast the two
// processors they sit on pass a cache line: hardware threads of one core, or
// cores sharing a cache, do it several times faster than cores far apart.
namespace placement {

struct CpuPair {
  int first = -1;
  int second = -1;
  bool operator==(const CpuPair&) const = default;
};

// A pair's round trip that was not measured.
inline constexpr double unmeasured = std::numeric_limits<double>::infinity();

// Times lock-step round trips between the two processors of each pair, as
// many pairs as its time budget allows. Returns nanoseconds per round trip,
// one value per pair: unmeasured for a pair it did not get to, could not run
// on, or got no answer from in time (a processor busy with other work).
class PairProbe {
 public:
  virtual ~PairProbe() = default;
  virtual std::vector<double> measure(const std::vector<CpuPair>& pairs) = 0;
};

// The probe over real threads, a few milliseconds in all. The caller stays
// where it was.
std::unique_ptr<PairProbe> make_system_probe();

}  // namespace placement
