#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "placement/pair_probe.h"
#include "platform/processors/cpu.h"
#include "platform/processors/cpu_topology.h"

namespace placement {
namespace {

using clock = std::chrono::steady_clock;
using platform::cpu_relax;
using platform::set_current_thread_cpus;

// The whole probe stays under 1 % of a run even on a loaded machine: a
// processor that its player does not reach within the start limit, or a
// pair that does not finish its round trips within its limit, is busy with
// other work and left out.
constexpr std::chrono::microseconds probe_budget{6000};
constexpr std::chrono::microseconds start_limit{1500};
constexpr std::chrono::microseconds pair_limit{250};
constexpr int warm_round_trips = 4;
constexpr int batch_round_trips = 16;
constexpr int batches = 3;

// The probe keeps one thread on each processor named in the pairs. The
// pairs are planned in rounds of disjoint pairs, each over a line of its
// own, so that every processor is moved to only once: moving a thread onto
// an idle virtual processor alone can take a millisecond, and onto a busy
// one far longer. Each player goes through its rounds at its own pace, so a
// player kept waiting by other work only delays its own partners. The caller
// only keeps time and is moved nowhere.
struct alignas(128) ProbeLine {
  std::atomic<std::uint64_t> turn{0};  // odd: the answering side's turn
};

// Left in a line by the asking side when it is through with it.
constexpr std::uint64_t line_closed = 1ull << 62;

struct ProbeSlot {
  int pair = -1;      // none this round
  bool asks = false;  // the side that times the round trips
};

enum : int { plan_pending, plan_ready, probe_over };

// Shared with the players; a player still waiting for a busy processor at
// the end is left to finish on its own and keeps this alive.
class Tournament : public std::enable_shared_from_this<Tournament> {
 public:
  Tournament(std::vector<int> cpus, std::size_t pairs)
      : cpus_(std::move(cpus)),
        lines_(new ProbeLine[pairs]),
        results_(new std::atomic<double>[pairs]),
        ready_(new std::atomic<int>[cpus_.size()]),
        exited_(new std::atomic<bool>[cpus_.size()]) {
    for (std::size_t i = 0; i < pairs; ++i) results_[i].store(unmeasured);
    for (std::size_t i = 0; i < cpus_.size(); ++i) {
      ready_[i].store(starting);
      exited_[i].store(false);
    }
  }

  std::vector<double> run(const std::vector<CpuPair>& pairs) {
    const clock::time_point start = clock::now();
    std::vector<std::thread> players;
    try {
      for (std::size_t p = 0; p < cpus_.size(); ++p) {
        players.emplace_back([self = shared_from_this(), p] { self->play(p); });
      }
    } catch (const std::exception&) {
      // Pairs whose player is missing stay unmeasured.
    }
    wait_until([&] { return all_placed(players.size()); }, start + start_limit);
    // Nothing may leave before the players are joined or let go: a thread
    // object left joinable ends the process.
    try {
      plan(pairs, players.size());
    } catch (const std::bad_alloc&) {
      rounds_.clear();  // no rounds: every pair stays unmeasured
    }
    phase_.store(plan_ready, std::memory_order_release);
    wait_until([&] { return all_exited(players.size()); }, start + probe_budget);
    phase_.store(probe_over, std::memory_order_release);
    wait_until([&] { return all_exited(players.size()); }, clock::now() + pair_limit);
    for (std::size_t p = 0; p < players.size(); ++p) {
      if (exited_[p].load(std::memory_order_acquire)) {
        players[p].join();
      } else {
        players[p].detach();
      }
    }
    std::vector<double> results;
    for (std::size_t i = 0; i < pairs.size(); ++i) results.push_back(results_[i].load());
    return results;
  }

 private:
  enum : int { starting, pinned, not_pinned };

  // The caller waits without spinning: it may share a processor with a
  // player.
  template <class Ready>
  static void wait_until(Ready ready, clock::time_point deadline) {
    while (!ready() && clock::now() < deadline) std::this_thread::yield();
  }

  bool all_placed(std::size_t players) const {
    for (std::size_t p = 0; p < players; ++p) {
      if (ready_[p].load(std::memory_order_acquire) == starting) return false;
    }
    return true;
  }

  bool all_exited(std::size_t players) const {
    for (std::size_t p = 0; p < players; ++p) {
      if (!exited_[p].load(std::memory_order_acquire)) return false;
    }
    return true;
  }

  bool over() const { return phase_.load(std::memory_order_relaxed) == probe_over; }

  std::size_t player_of(int cpu) const {
    return static_cast<std::size_t>(std::lower_bound(cpus_.begin(), cpus_.end(), cpu) -
                                    cpus_.begin());
  }

  // Rounds of disjoint pairs, greedily, over the players in place in time.
  void plan(const std::vector<CpuPair>& pairs, std::size_t players) {
    auto placed = [&](int cpu) {
      const std::size_t p = player_of(cpu);
      return p < players && ready_[p].load(std::memory_order_acquire) == pinned;
    };
    std::vector<std::size_t> remaining;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (placed(pairs[i].first) && placed(pairs[i].second)) remaining.push_back(i);
    }
    while (!remaining.empty()) {
      std::vector<ProbeSlot> round(cpus_.size());
      std::vector<std::size_t> later;
      for (std::size_t i : remaining) {
        const std::size_t a = player_of(pairs[i].first);
        const std::size_t b = player_of(pairs[i].second);
        if (round[a].pair >= 0 || round[b].pair >= 0) {
          later.push_back(i);
          continue;
        }
        round[a] = {static_cast<int>(i), true};
        round[b] = {static_cast<int>(i), false};
      }
      rounds_.push_back(std::move(round));
      remaining = std::move(later);
    }
  }

  void play(std::size_t p) {
    bool placed = false;
    try {
      placed = set_current_thread_cpus({cpus_[p]});
    } catch (const std::bad_alloc&) {
      // Out of memory for the list: this player simply measures nothing.
    }
    ready_[p].store(placed ? pinned : not_pinned, std::memory_order_release);
    for (unsigned idle = 1; phase_.load(std::memory_order_acquire) == plan_pending; ++idle) {
      cpu_relax();
      if (idle % 64 == 0) std::this_thread::yield();
    }
    for (std::size_t r = 0; r < rounds_.size() && !over(); ++r) {
      const ProbeSlot slot = rounds_[r][p];
      if (slot.pair < 0) continue;
      ProbeLine& line = lines_[slot.pair];
      if (slot.asks) {
        results_[slot.pair].store(time_round_trips(line), std::memory_order_relaxed);
        line.turn.store(line_closed, std::memory_order_release);
      } else {
        answer(line);
      }
    }
    exited_[p].store(true, std::memory_order_release);
  }

  void answer(ProbeLine& line) const {
    // The asking side may come late, but not later than it would give up.
    const clock::time_point deadline = clock::now() + 2 * pair_limit;
    for (unsigned spins = 1;; ++spins) {
      std::uint64_t turn = line.turn.load(std::memory_order_acquire);
      if (turn == line_closed) return;
      // Never over the closing mark of an asker that gave up.
      if ((turn & 1) && line.turn.compare_exchange_strong(turn, turn + 1,
                                                          std::memory_order_acq_rel)) {
        continue;
      }
      cpu_relax();
      if (spins % 64 == 0 && (over() || clock::now() >= deadline)) return;
    }
  }

  double time_round_trips(ProbeLine& line) const {
    const clock::time_point deadline = clock::now() + pair_limit;
    std::uint64_t turn = 0;
    auto round_trip = [&] {
      line.turn.store(turn + 1, std::memory_order_release);
      for (unsigned spins = 1;; ++spins) {
        if (line.turn.load(std::memory_order_acquire) == turn + 2) break;
        cpu_relax();
        if (spins % 64 == 0 && (over() || clock::now() >= deadline)) return false;
      }
      turn += 2;
      return true;
    };
    for (int i = 0; i < warm_round_trips; ++i) {
      if (!round_trip()) return unmeasured;
    }
    double best = unmeasured;
    for (int b = 0; b < batches; ++b) {
      const clock::time_point start = clock::now();
      for (int i = 0; i < batch_round_trips; ++i) {
        if (!round_trip()) return unmeasured;
      }
      const std::chrono::duration<double, std::nano> took = clock::now() - start;
      best = std::min(best, took.count() / batch_round_trips);
    }
    return best;
  }

  const std::vector<int> cpus_;
  std::unique_ptr<ProbeLine[]> lines_;
  std::unique_ptr<std::atomic<double>[]> results_;
  std::unique_ptr<std::atomic<int>[]> ready_;
  std::unique_ptr<std::atomic<bool>[]> exited_;
  // Written by the caller before the plan is ready, read-only after.
  std::vector<std::vector<ProbeSlot>> rounds_;
  alignas(128) std::atomic<int> phase_{plan_pending};
};

class SystemProbe final : public PairProbe {
 public:
  std::vector<double> measure(const std::vector<CpuPair>& pairs) override {
    std::vector<int> cpus;
    for (const CpuPair& pair : pairs) {
      cpus.push_back(pair.first);
      cpus.push_back(pair.second);
    }
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return std::make_shared<Tournament>(std::move(cpus), pairs.size())->run(pairs);
  }
};

}  // namespace

std::unique_ptr<PairProbe> make_system_probe() {
  return std::make_unique<SystemProbe>();
}

}  // namespace placement
