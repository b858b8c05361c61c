#include "placement/paired_thread.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "placement/choice.h"
#include "placement/pair_watch.h"
#include "placement/report.h"
#include "platform/processors/cpu_topology.h"
#include "platform/user_output.h"

namespace placement {
namespace {

using clock = std::chrono::steady_clock;
using platform::CpuTopology;
using platform::ThreadHandle;
using platform::set_current_thread_cpus;

// A pinned thread that waits this share of a period for its processor has
// lost the processor to other work; unpinned, the system would move it.
constexpr std::chrono::milliseconds watch_period{100};
constexpr double busy_share = 0.3;

// The pace a probed pair promises.
double promise_of(const PlacementChoice& choice) {
  return choice.basis == PlacementBasis::probe ? promised_rate(choice.round_trip_ns) : 0;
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

// False also when there was no memory for the list: the body must run
// whatever happens here, or the channel would wait for it forever.
bool pin_current_thread(int cpu) {
  try {
    return set_current_thread_cpus({cpu});
  } catch (const std::bad_alloc&) {
    return false;
  }
}

double milliseconds(std::chrono::nanoseconds t) {
  return std::chrono::duration<double, std::milli>(t).count();
}

}  // namespace

struct PairedThread::State {
  std::vector<int> allowed;
  bool pinned = false;
  bool report = false;
  CpuTopology topology;
  PlacementChoice choice;
  std::shared_ptr<const std::atomic<std::uint64_t>> pace;
  std::shared_ptr<std::atomic<bool>> own_processors;
  clock::time_point started;
  std::thread thread;
  std::thread watcher;

  std::mutex mutex;  // guards what follows
  std::condition_variable wake;
  bool stopping = false;
  ThreadHandle receiver;
  ThreadHandle generator;  // only while the generator runs: a thread id is reused
  bool let_go = false;
  std::vector<WatchEvent> events;
  // The paces of the periods watched, lines a second.
  std::vector<double> paces;
  // How long each waited for its processor while the generator ran.
  std::chrono::nanoseconds receiver_waited{0};
  std::optional<std::chrono::nanoseconds> receiver_waited_before;
  std::chrono::nanoseconds generator_waited{0};

  void tell_own_processors(bool own) const {
    if (own_processors != nullptr) own_processors->store(own, std::memory_order_relaxed);
  }

  void run_generator(const std::function<void()>& body) {
    if (pin_current_thread(choice.pair.second)) {
      std::lock_guard<std::mutex> lock(mutex);
      generator = ThreadHandle::current();
      if (!let_go) tell_own_processors(true);
    }
    struct Forget {
      State& state;
      std::optional<std::chrono::nanoseconds> before = ThreadHandle::current().waiting_time();
      ~Forget() {
        const std::optional<std::chrono::nanoseconds> after =
            ThreadHandle::current().waiting_time();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (before && after) state.generator_waited = *after - *before;
        state.generator = ThreadHandle();
        state.tell_own_processors(false);
      }
    } forget{*this};
    body();
  }

  // Moves both threads to |pair|; false when either refuses.
  bool move_to(const CpuPair& pair) {
    return receiver.set_cpus({pair.first}) && generator.valid() &&
           generator.set_cpus({pair.second});
  }

  void let_both_go() {
    tell_own_processors(false);
    receiver.set_cpus(allowed);
    generator.set_cpus(allowed);
    let_go = true;
  }

  void record(const WatchVerdict& verdict, const CpuPair& pair) {
    WatchEvent event;
    event.after_seconds = std::chrono::duration<double>(clock::now() - started).count();
    event.verdict = verdict;
    event.pair = pair;
    events.push_back(event);
  }

  class Watcher;
  void watch(std::unique_lock<std::mutex>& lock);
  // Also from the destructor, where nothing may throw.
  void finish() noexcept;
  void write_report();
};

// Every period the watcher measures how fast the run went and whether
// either thread kept waiting for its processor, tells PairWatch, and does
// what its verdict says. Runs with the state's mutex held, except while it
// probes.
class PairedThread::State::Watcher {
 public:
  explicit Watcher(State& state)
      : state_(state),
        pair_(state.choice.pair),
        elsewhere_(state.topology),
        judge_(promise_of(state.choice)) {
    restart_period();
  }

  // One period: its pace, and whether a thread kept waiting for its
  // processor (which then no new choice may take).
  struct Period {
    double rate = 0;
    bool busy = false;
  };

  Period measure_period() {
    const clock::time_point now = clock::now();
    const double period = std::chrono::duration<double, std::nano>(now - last_).count();
    const std::uint64_t replies_now = state_.pace->load(std::memory_order_relaxed);
    Period measured;
    measured.rate =
        period > 0 ? static_cast<double>(replies_now - replies_then_) * 1e9 / period : 0;
    last_ = now;
    replies_then_ = replies_now;
    for (Watched& w : watched_) {
      const std::optional<std::chrono::nanoseconds> waited = w.thread.waiting_time();
      if (waited && w.waited && period > 0 &&
          static_cast<double>((*waited - *w.waited).count()) > busy_share * period) {
        measured.busy = true;
        // A probe only sees that a processor is free for the moment, so it
        // would often choose a busy one again.
        std::erase(elsewhere_.allowed, &w.thread == &state_.receiver ? pair_.first : pair_.second);
      }
      w.waited = waited;
    }
    state_.paces.push_back(measured.rate);
    return measured;
  }

  WatchVerdict judge(const Period& period) { return judge_.judge(period.rate, period.busy); }

  // False once nothing more is to be watched in this run.
  bool act_on(const WatchVerdict& verdict, bool busy, std::unique_lock<std::mutex>& lock) {
    switch (verdict.step) {
      case WatchStep::stay:
        return true;
      case WatchStep::stop:
        return false;
      case WatchStep::pin_again:
        if (state_.move_to(pair_)) {
          state_.tell_own_processors(true);
          state_.let_go = false;
          state_.record(verdict, pair_);
        } else {
          state_.let_both_go();
        }
        return false;
      case WatchStep::let_go:
        state_.let_both_go();
        state_.record(verdict, pair_);
        restart_period();
        return true;
      case WatchStep::choose_anew:
        return choose_anew(verdict, busy, lock);
    }
    return false;
  }

 private:
  struct Watched {
    const ThreadHandle& thread;
    std::optional<std::chrono::nanoseconds> waited;
  };

  void restart_period() {
    for (Watched& w : watched_) w.waited = w.thread.waiting_time();
    last_ = clock::now();
    replies_then_ = state_.pace->load(std::memory_order_relaxed);
  }

  bool choose_anew(const WatchVerdict& verdict, bool busy, std::unique_lock<std::mutex>& lock) {
    if (!busy) {
      // Slow, not busy: either processor may be the cause.
      std::erase(elsewhere_.allowed, pair_.first);
      std::erase(elsewhere_.allowed, pair_.second);
    }
    // The probe takes milliseconds, while the generator may end.
    lock.unlock();
    const PlacementChoice next = choose_placement(elsewhere_, *make_system_probe());
    lock.lock();
    if (state_.stopping || !state_.generator.valid()) return false;
    if (!next.pinned) {
      state_.record(verdict, pair_);
      state_.events.back().unmoved = true;
      state_.events.back().unmoved_choice = next;
      judge_.not_moved();
      return true;
    }
    if (!state_.move_to(next.pair)) {
      // Half moved: better where the system likes than split.
      state_.let_both_go();
      return false;
    }
    pair_ = next.pair;
    state_.record(verdict, pair_);
    judge_.moved(promise_of(next));
    restart_period();
    return true;
  }

  State& state_;
  Watched watched_[2] = {{state_.receiver, {}}, {state_.generator, {}}};
  clock::time_point last_;
  std::uint64_t replies_then_ = 0;
  CpuPair pair_;
  // Processors found busy or slow stay out of the next choices.
  CpuTopology elsewhere_;
  PairWatch judge_;
};

void PairedThread::State::watch(std::unique_lock<std::mutex>& lock) {
  Watcher watcher(*this);
  while (!wake.wait_for(lock, watch_period, [this] { return stopping; })) {
    // Once the generator is through, the pace says nothing more.
    if (!generator.valid()) return;
    const Watcher::Period period = watcher.measure_period();
    if (!watcher.act_on(watcher.judge(period), period.busy, lock)) return;
  }
}

void PairedThread::State::finish() noexcept {
  if (thread.joinable()) thread.join();
  const std::optional<std::chrono::nanoseconds> after = receiver.waiting_time();
  if (receiver_waited_before && after) receiver_waited = *after - *receiver_waited_before;
  if (watcher.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    watcher.join();
  }
  try {
    if (pinned) set_current_thread_cpus(allowed);
  } catch (const std::bad_alloc&) {
    // Left on the pair's processor: only the rest of this run is slower.
  }
  try {
    write_report();
  } catch (const std::bad_alloc&) {
    // A diagnostic: without memory for it, the run is the same.
  }
  report = false;
  pinned = false;
}

void PairedThread::State::write_report() {
  if (report) {
    std::string text = describe_placement(topology, choice);
    if (pinned) text += describe_waits(milliseconds(receiver_waited), milliseconds(generator_waited));
    for (const WatchEvent& event : events) text += describe_event(event);
    text += describe_paces(paces, static_cast<int>(watch_period.count()));
    // A diagnostic for the person measuring: the run's outcome does not
    // depend on whether it could be written.
    static_cast<void>(platform::write_error_text(text + "\n"));
  }
}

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

PairedThread start_paired_thread(std::function<void()> body,
                                 std::shared_ptr<const std::atomic<std::uint64_t>> pace,
                                 std::shared_ptr<std::atomic<bool>> own_processors) {
  PairedThread paired;
  paired.state_ = std::make_unique<PairedThread::State>();
  PairedThread::State& state = *paired.state_;
  state.pace = std::move(pace);
  state.own_processors = std::move(own_processors);
  const PlacementMode mode = mode_from_environment();
  state.report = mode == PlacementMode::report;
  if (mode != PlacementMode::off) {
    state.topology = platform::read_cpu_topology();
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
  if (state.pace == nullptr) return paired;  // nothing to watch the pair by
  try {
    state.watcher = std::thread([&state] {
      try {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.watch(lock);
      } catch (const std::exception&) {
        // Out of memory or threads for a new probe: the pair stays as it is.
      }
    });
  } catch (const std::exception&) {
    // Without the watcher the pair simply stays.
  }
  return paired;
}

}  // namespace placement
