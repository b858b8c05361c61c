#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/cpu_topology.h"

// Where the two threads of the lock-step channel run. Each line crosses
// between them twice, so a run's time depends mostly on how fast the two
// processors they sit on pass a cache line: hardware threads of one core, or
// cores sharing a cache, do it several times faster than cores far apart.
namespace platform {

// Set to "off" to leave both threads where the system puts them (kept to
// compare), or "report" to have the choice written on standard error.
inline constexpr char placement_variable[] = "VISOR_PLACEMENT";

struct CpuPair {
  int first = -1;
  int second = -1;
  bool operator==(const CpuPair&) const = default;
};

// Times lock-step round trips between the two processors of each pair, as
// many pairs as its time budget allows. Returns nanoseconds per round trip,
// one value per pair: infinity for a pair it did not get to, could not run
// on, or got no answer from in time (a processor busy with other work).
class PairProbe {
 public:
  virtual ~PairProbe() = default;
  virtual std::vector<double> measure(const std::vector<CpuPair>& pairs) = 0;
};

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

// The choice itself: among the allowed processors, the pairs that share the
// closest cache that not all of them share; when the system tells nothing
// of that kind, every pair. More than one candidate goes to |probe|, again
// with the pairs it did not measure while that is more than half of them
// (at most three passes).
PlacementChoice choose_placement(const CpuTopology& topology, PairProbe& probe);

// The probe over real threads, a few milliseconds in all. The caller stays
// where it was.
std::unique_ptr<PairProbe> make_system_probe();

// One line for the person measuring: the processors as the system showed
// them, what was chosen and why.
std::string describe_placement(const CpuTopology& topology, const PlacementChoice& choice);

// A thread started to run beside the caller. While it runs, both stay on the
// chosen pair; if one of them then keeps waiting for its processor (it is
// busy with other work), or the run's pace falls far behind, the pair is
// chosen anew, a few times at most, and then both are let go where the
// system likes (see PairWatch).
class PairedThread {
 public:
  PairedThread();
  PairedThread(PairedThread&&) noexcept;
  PairedThread& operator=(PairedThread&&) noexcept;
  ~PairedThread();  // joins, like join()

  bool joinable() const;
  // Waits for the thread, then lets the caller run wherever it could before.
  void join();

 private:
  struct State;
  friend PairedThread start_paired_thread(std::function<void()> body);
  std::unique_ptr<State> state_;
};

// Chooses the pair (unless placement_variable says "off"), keeps the caller
// on one processor of it, and runs |body| on a new thread kept on the other.
// Throws what std::thread throws when the thread cannot start; the caller
// is then where it was.
PairedThread start_paired_thread(std::function<void()> body);

}  // namespace platform
