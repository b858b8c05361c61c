#include "platform/thread_placement.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/cpu.h"
#include "platform/pair_watch.h"
#include "platform/user_output.h"

namespace platform {
namespace {

using clock = std::chrono::steady_clock;
constexpr double unmeasured = std::numeric_limits<double>::infinity();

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
// Passes over the pairs not measured yet, while fewer than half are.
constexpr int probe_passes = 3;

// A pinned thread that waits this share of a period for its processor has
// lost the processor to other work; unpinned, the system would move it.
constexpr std::chrono::milliseconds watch_period{100};
constexpr double busy_share = 0.3;

// The pace a probed pair promises.
double promise_of(const PlacementChoice& choice) {
  return choice.basis == PlacementBasis::probe ? promised_rate(choice.round_trip_ns) : 0;
}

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

// The candidate pairs and the cache level they share (-1: none known).
std::vector<CpuPair> candidate_pairs(const CpuTopology& topology, int& level) {
  const std::vector<int>& allowed = topology.allowed;
  // A group that holds every allowed processor tells nothing; the closest
  // level that tells something wins.
  level = -1;
  std::vector<std::vector<int>> closest;
  for (const CacheGroup& group : topology.groups) {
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

// On a thread of our own, where an exception would end the process: out of
// memory, a thread is simply not pinned, and its waiting time not known.
bool pin_current_thread(int cpu) noexcept {
  try {
    return set_current_thread_cpus({cpu});
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::optional<std::chrono::nanoseconds> waiting_time_of(const ThreadHandle& thread) noexcept {
  try {
    return thread.waiting_time();
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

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
    ready_[p].store(pin_current_thread(cpus_[p]) ? pinned : not_pinned,
                    std::memory_order_release);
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

std::string number(double value, int decimals) {
  char text[32];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

std::string cpu_list(const std::vector<int>& cpus) {
  std::string text;
  for (std::size_t i = 0; i < cpus.size();) {
    std::size_t j = i;
    while (j + 1 < cpus.size() && cpus[j + 1] == cpus[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(cpus[i]);
    if (j > i) {
      text += j == i + 1 ? ',' : '-';
      text += std::to_string(cpus[j]);
    }
    i = j + 1;
  }
  return text.empty() ? "none" : text;
}

std::string level_name(int level) {
  if (level == 0) return "core";
  std::string name = "L";
  name += std::to_string(level);
  return name;
}

const char* basis_name(PlacementBasis basis) {
  switch (basis) {
    case PlacementBasis::off: return "placement off";
    case PlacementBasis::one_processor: return "one processor";
    case PlacementBasis::two_processors: return "two processors, left to the system";
    case PlacementBasis::topology: return "the only pair sharing the closest cache";
    case PlacementBasis::probe: return "probe";
    case PlacementBasis::unmeasured: return "probe measured nothing";
  }
  return "";
}

enum class PlacementMode { on, off, report };

PlacementMode mode_from_environment() {
  const char* value = std::getenv(placement_variable);
  if (value == nullptr) return PlacementMode::on;
  const std::string_view text = value;
  if (text == "off") return PlacementMode::off;
  if (text == "report") return PlacementMode::report;
  return PlacementMode::on;
}

std::atomic<bool> own_processors{false};

}  // namespace

bool channel_threads_have_own_processors() {
  return own_processors.load(std::memory_order_relaxed);
}

void set_channel_threads_have_own_processors(bool own) {
  own_processors.store(own, std::memory_order_relaxed);
}

PlacementChoice choose_placement(const CpuTopology& topology, PairProbe& probe) {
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

std::unique_ptr<PairProbe> make_system_probe() {
  return std::make_unique<SystemProbe>();
}

std::string describe_placement(const CpuTopology& topology, const PlacementChoice& choice) {
  std::string text;
  auto add = [&text](auto... parts) { (text.append(parts), ...); };
  add("placement: processors ", cpu_list(topology.allowed), ";");
  int levels_shown = 0;
  for (int level = 0; level <= 4 && topology.allowed.size() > 2; ++level) {
    std::string groups;
    std::size_t alone = 0;
    for (const CacheGroup& group : topology.groups) {
      if (group.level != level) continue;
      if (group.cpus.size() == 1) {
        ++alone;
        continue;
      }
      if (!groups.empty()) groups.append(" | ");
      groups.append(cpu_list(group.cpus));
    }
    if (groups.empty() && alone == 0) continue;
    ++levels_shown;
    add(" ", level_name(level), ": ", groups);
    if (alone > 0) add(groups.empty() ? "" : " | ", std::to_string(alone), " alone");
    add(";");
  }
  if (levels_shown == 0 && topology.allowed.size() > 2) add(" no cache topology;");
  if (!choice.pinned) {
    add(" nothing pinned (", basis_name(choice.basis), ")");
    return text;
  }
  add(" chose ", std::to_string(choice.pair.first), "+", std::to_string(choice.pair.second), " (",
      basis_name(choice.basis));
  if (choice.shared_level >= 0) add(", sharing ", level_name(choice.shared_level));
  if (choice.basis == PlacementBasis::probe) {
    add(", ", std::to_string(choice.measured), " of ", std::to_string(choice.candidates),
        " pairs, ", number(choice.round_trip_ns, 0), " ns per round trip, probe ",
        number(std::chrono::duration<double, std::milli>(choice.probe_time).count(), 2), " ms");
  }
  add(")");
  return text;
}

struct PairedThread::State {
  std::vector<int> allowed;
  bool pinned = false;
  bool report = false;
  CpuTopology topology;
  PlacementChoice choice;
  clock::time_point started;
  std::thread thread;
  std::thread watcher;

  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  bool stopping = false;
  ThreadHandle receiver;
  ThreadHandle generator;  // only while the generator runs: a thread id is reused
  bool let_go = false;
  struct Event {
    clock::duration after;
    WatchVerdict verdict;
    CpuPair pair;
    std::optional<PlacementChoice> unmoved;  // a new choice that pinned nothing
  };
  std::vector<Event> events;
  // The paces of the periods watched, lines a second.
  std::vector<double> paces;
  // How long each waited for its processor while the generator ran.
  std::chrono::nanoseconds receiver_waited{0};
  std::optional<std::chrono::nanoseconds> receiver_waited_before;
  std::chrono::nanoseconds generator_waited{0};

  void run_generator(const std::function<void()>& body) {
    if (pin_current_thread(choice.pair.second)) {
      std::lock_guard<std::mutex> lock(mutex);
      generator = ThreadHandle::current();
      if (!let_go) set_channel_threads_have_own_processors(true);
    }
    struct Forget {
      State& state;
      std::optional<std::chrono::nanoseconds> before = waiting_time_of(ThreadHandle::current());
      ~Forget() {
        const std::optional<std::chrono::nanoseconds> after =
            waiting_time_of(ThreadHandle::current());
        std::lock_guard<std::mutex> lock(state.mutex);
        if (before && after) state.generator_waited = *after - *before;
        state.generator = ThreadHandle();
        set_channel_threads_have_own_processors(false);
      }
    } forget{*this};
    body();
  }

  // Moves both threads to |pair|; false when either refuses.
  bool move_to(const CpuPair& pair) {
    return receiver.set_cpus({pair.first}) && generator.valid() &&
           generator.set_cpus({pair.second});
  }

  // Every period the watcher tells PairWatch how fast the run went and
  // whether either thread kept waiting for its processor, and does what it
  // says.
  void watch() {
    std::unique_lock<std::mutex> lock(mutex);
    struct Watched {
      const ThreadHandle& thread;
      std::optional<std::chrono::nanoseconds> waited;
    } watched[] = {{receiver, receiver.waiting_time()}, {generator, generator.waiting_time()}};
    clock::time_point last = clock::now();
    std::uint64_t replies_then = channel_replies();
    auto restart_period = [&] {
      for (Watched& w : watched) w.waited = w.thread.waiting_time();
      last = clock::now();
      replies_then = channel_replies();
    };
    CpuPair pair = choice.pair;
    // Processors found busy or slow: a probe only sees that a processor is
    // free for the moment, so it would often choose them again.
    CpuTopology elsewhere = topology;
    PairWatch judge(promise_of(choice));
    auto let_both_go = [&] {
      set_channel_threads_have_own_processors(false);
      receiver.set_cpus(allowed);
      generator.set_cpus(allowed);
      let_go = true;
    };
    while (!wake.wait_for(lock, watch_period, [this] { return stopping; })) {
      // Once the generator is through, the pace says nothing more.
      if (!generator.valid()) return;
      const clock::time_point now = clock::now();
      const double period = std::chrono::duration<double, std::nano>(now - last).count();
      const std::uint64_t replies_now = channel_replies();
      const double rate =
          period > 0 ? static_cast<double>(replies_now - replies_then) * 1e9 / period : 0;
      last = now;
      replies_then = replies_now;
      bool busy = false;
      for (Watched& w : watched) {
        const std::optional<std::chrono::nanoseconds> waited = w.thread.waiting_time();
        if (waited && w.waited && period > 0 &&
            static_cast<double>((*waited - *w.waited).count()) > busy_share * period) {
          busy = true;
          const int cpu = &w.thread == &receiver ? pair.first : pair.second;
          std::erase(elsewhere.allowed, cpu);
        }
        w.waited = waited;
      }
      paces.push_back(rate);
      const WatchVerdict verdict = judge.judge(rate, busy);
      const auto record = [&] { events.push_back({clock::now() - started, verdict, pair, {}}); };
      switch (verdict.step) {
        case WatchStep::stay:
          continue;
        case WatchStep::stop:
          return;
        case WatchStep::pin_again:
          if (move_to(pair)) {
            set_channel_threads_have_own_processors(true);
            let_go = false;
            record();
          } else {
            let_both_go();
          }
          return;
        case WatchStep::let_go:
          let_both_go();
          record();
          restart_period();
          continue;
        case WatchStep::choose_anew:
          break;
      }
      if (!busy) {
        // Slow, not busy: either processor may be the cause.
        std::erase(elsewhere.allowed, pair.first);
        std::erase(elsewhere.allowed, pair.second);
      }
      // The probe takes milliseconds, while the generator may end.
      lock.unlock();
      const PlacementChoice next = choose_placement(elsewhere, *make_system_probe());
      lock.lock();
      if (stopping || !generator.valid()) return;
      if (!next.pinned) {
        events.push_back({clock::now() - started, verdict, pair, next});
        judge.not_moved();
        continue;
      }
      if (!move_to(next.pair)) {
        // Half moved: better where the system likes than split.
        let_both_go();
        return;
      }
      pair = next.pair;
      record();
      judge.moved(promise_of(next));
      restart_period();
    }
  }

  static std::string describe(const Event& event) {
    auto millions = [](double rate) { return number(rate / 1e6, 2); };
    const WatchVerdict& verdict = event.verdict;
    std::string text = "; ";
    if (event.unmoved) {
      return text + "no other pair after " +
             number(std::chrono::duration<double>(event.after).count(), 2) + " s (" +
             basis_name(event.unmoved->basis) + ", " + std::to_string(event.unmoved->measured) +
             " of " + std::to_string(event.unmoved->candidates) + " pairs)";
    }
    switch (verdict.step) {
      case WatchStep::choose_anew: text += "moved to "; break;
      case WatchStep::let_go: text += "let go of "; break;
      case WatchStep::pin_again: text += "back to "; break;
      case WatchStep::stay:
      case WatchStep::stop: break;
    }
    text += std::to_string(event.pair.first) + "+" + std::to_string(event.pair.second) +
            " after " + number(std::chrono::duration<double>(event.after).count(), 2) + " s: ";
    const std::string pace = millions(verdict.rate) + " million lines a second";
    switch (verdict.cause) {
      case WatchCause::busy: text += "a processor was busy"; break;
      case WatchCause::behind_best:
        text += "the run fell to " + pace + ", its best " + millions(verdict.against);
        break;
      case WatchCause::short_of_probe:
        text += "the run went at " + pace + ", the probe promised " + millions(verdict.against);
        break;
      case WatchCause::slower_unpinned:
        text += "let go it went at " + pace + ", there " + millions(verdict.against);
        break;
      case WatchCause::none: break;
    }
    return text;
  }

  // Also from the destructor, where nothing may throw.
  void finish() noexcept {
    if (thread.joinable()) thread.join();
    const std::optional<std::chrono::nanoseconds> after = waiting_time_of(receiver);
    if (receiver_waited_before && after) receiver_waited = *after - *receiver_waited_before;
    if (watcher.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
      }
      wake.notify_all();
      watcher.join();
    }
    if (pinned) set_current_thread_cpus(allowed);
    try {
      write_report();
    } catch (const std::bad_alloc&) {
      // A diagnostic: without memory for it, the run is the same.
    }
    report = false;
    pinned = false;
  }

  void write_report() {
    if (report) {
      std::string text = describe_placement(topology, choice);
      if (pinned) {
        auto ms = [](std::chrono::nanoseconds t) {
          return number(std::chrono::duration<double, std::milli>(t).count(), 1);
        };
        text += "; waited for a processor: receiver " + ms(receiver_waited) + " ms, generator " +
                ms(generator_waited) + " ms";
      }
      for (const Event& event : events) text += describe(event);
      if (!paces.empty()) {
        const auto [slowest, fastest] = std::minmax_element(paces.begin(), paces.end());
        text += "; " + std::to_string(paces.size()) + " periods of " +
                std::to_string(watch_period.count()) + " ms at " + number(*slowest / 1e6, 2) +
                " to " + number(*fastest / 1e6, 2) + " million lines a second";
      }
      // A diagnostic for the person measuring: the run's outcome does not
      // depend on whether it could be written.
      static_cast<void>(write_error_text(text + "\n"));
    }
  }
};

PairedThread::PairedThread() = default;
PairedThread::PairedThread(PairedThread&&) noexcept = default;

PairedThread& PairedThread::operator=(PairedThread&& other) noexcept {
  if (this != &other) {
    join();
    state_ = std::move(other.state_);
  }
  return *this;
}

PairedThread::~PairedThread() { join(); }

bool PairedThread::joinable() const { return state_ != nullptr && state_->thread.joinable(); }

void PairedThread::join() {
  if (state_ != nullptr) state_->finish();
}

PairedThread start_paired_thread(std::function<void()> body) {
  PairedThread paired;
  paired.state_ = std::make_unique<PairedThread::State>();
  PairedThread::State& state = *paired.state_;
  const PlacementMode mode = mode_from_environment();
  state.report = mode == PlacementMode::report;
  if (mode != PlacementMode::off) {
    state.topology = read_cpu_topology();
    state.allowed = state.topology.allowed;
    state.choice = choose_placement(state.topology, *make_system_probe());
    state.choice.pinned = state.choice.pinned && set_current_thread_cpus({state.choice.pair.first});
    state.pinned = state.choice.pinned;
  }
  if (!state.pinned) {
    state.thread = std::thread(std::move(body));
    return paired;
  }
  state.receiver = ThreadHandle::current();
  state.receiver_waited_before = state.receiver.waiting_time();
  state.started = clock::now();
  try {
    state.thread = std::thread([&state, body = std::move(body)] { state.run_generator(body); });
  } catch (...) {
    set_current_thread_cpus(state.allowed);
    state.pinned = false;
    state.report = false;
    throw;
  }
  try {
    state.watcher = std::thread([&state] {
      try {
        state.watch();
      } catch (const std::exception&) {
        // Out of memory or threads for a new probe: the pair stays as it is.
      }
    });
  } catch (const std::exception&) {
    // Without the watcher the pair simply stays.
  }
  return paired;
}

}  // namespace platform
