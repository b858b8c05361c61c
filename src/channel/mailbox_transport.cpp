#include "channel/mailbox_transport.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "platform/processors/cpu.h"
#include "platform/processors/word_wait.h"

namespace channel {
namespace {

constexpr std::size_t slot_capacity = max_message_length;

// Long enough to cover a peer that formats or writes one line, short enough
// that a peer that is really busy elsewhere costs little processor time.
constexpr std::chrono::nanoseconds default_spin_limit = std::chrono::microseconds(15);
// With processors of their own, long enough to cover waking a sleeping peer.
constexpr std::chrono::nanoseconds own_processors_spin_limit = std::chrono::microseconds(200);
// The clock is read once per this many spin rounds, and never in a wait that
// ends within the first round, which is the common case.
constexpr unsigned spin_rounds_per_clock_check = 64;

// Without spinning (one usable processor) a waiting side first hands the
// processor over: when the peer is runnable a yield switches straight to it,
// which costs less than a wake-up through the kernel's wait queue; when the
// peer is blocked each yield returns at once, so there are only a few.
constexpr int yields_before_sleep = 8;

// The adjacent-line prefetcher moves 64-byte lines in pairs, so what the two
// threads write stays 128 bytes apart.
constexpr std::size_t separation = 128;

// The state word. The side whose turn it is owns the reply or message bits;
// the other side may meanwhile set the sleeper or a closed bit, so every
// change is a read-modify-write that keeps what it did not mean to change.
namespace state_bits {
constexpr std::uint32_t reply_mask = 0xFF;
constexpr int length_shift = 8;
constexpr std::uint32_t length_mask = 0x3Fu << length_shift;
constexpr std::uint32_t message_posted = 1u << 14;  // the server's turn
constexpr std::uint32_t sleeper = 1u << 15;  // someone blocks in the kernel
constexpr std::uint32_t client_connected = 1u << 16;
constexpr std::uint32_t client_closed = 1u << 17;
constexpr std::uint32_t server_closed = 1u << 18;
// Bits that no turn change clears.
constexpr std::uint32_t lasting = client_connected | client_closed | server_closed;
}  // namespace state_bits
static_assert((slot_capacity << state_bits::length_shift & ~state_bits::length_mask) == 0);

// Everything an exchange moves: one cache line.
struct alignas(separation) SharedLine {
  std::atomic<std::uint32_t> state{0};
  char message[slot_capacity];
};
static_assert(sizeof(std::atomic<std::uint32_t>) + slot_capacity <= 64);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// Whether one side spins before it blocks. A spin that runs out means that
// the peer was not running beside us (it shares a processor with other work,
// or it is blocked); spinning then only burns processor time the peer may
// need. After a few such spins in a row the side blocks at once, and tries
// spinning again after a number of waits that doubles while it keeps failing.
class SpinPolicy {
 public:
  bool should_spin() {
    if (waits_to_skip_ == 0) return true;
    --waits_to_skip_;
    return false;
  }
  void spin_succeeded() {
    misses_ = 0;
    next_skip_ = shortest_skip;
  }
  void spin_ran_out() {
    if (++misses_ < misses_before_backing_off) return;
    waits_to_skip_ = next_skip_;
    next_skip_ = std::min(next_skip_ * 2, longest_skip);
  }

 private:
  static constexpr unsigned misses_before_backing_off = 2;
  static constexpr unsigned shortest_skip = 16;
  static constexpr unsigned longest_skip = 1024;
  unsigned misses_ = 0;
  unsigned waits_to_skip_ = 0;
  unsigned next_skip_ = shortest_skip;
};

struct alignas(separation) ClientSide {
  SpinPolicy spin;
  bool connected = false;
  bool closed = false;
  bool awaiting_reply = false;
};

struct alignas(separation) ServerSide {
  SpinPolicy spin;
  bool closed = false;
  bool message_in_hand = false;
  std::size_t length = 0;
  std::size_t offset = 0;
};

class MailboxTransport final : public LineTransport {
 public:
  MailboxTransport(const std::atomic<bool>& own_processors, std::chrono::nanoseconds spin_limit)
      : own_processors_(own_processors),
        spin_limit_(platform::usable_cpu_count() > 1 ? spin_limit : std::chrono::nanoseconds(0)) {}

  bool has_sleeper() const {
    return (line_.state.load(std::memory_order_acquire) & state_bits::sleeper) != 0;
  }

  bool client_connect() override {
    // Only the atomic word is read here: a second would-be client may run on
    // another thread than the one that owns ClientSide.
    std::uint32_t state = line_.state.load(std::memory_order_relaxed);
    do {
      if (state & state_bits::lasting) return false;
    } while (!line_.state.compare_exchange_weak(
        state, (state | state_bits::client_connected) & ~state_bits::sleeper,
        std::memory_order_acq_rel, std::memory_order_relaxed));
    client_.connected = true;
    wake_if_asleep(state);
    return true;
  }

  bool client_write(const char* bytes, std::size_t length) override {
    if (!client_.connected || client_.closed || client_.awaiting_reply ||
        length > slot_capacity) {
      return false;
    }
    if (length == 0) return true;
    // Acquire: the server's reads of the previous message are over, so the
    // slot is ours until the state is published.
    std::uint32_t state = line_.state.load(std::memory_order_acquire);
    if (state & state_bits::server_closed) return false;
    std::memcpy(line_.message, bytes, length);
    const std::uint32_t posted =
        state_bits::message_posted | static_cast<std::uint32_t>(length) << state_bits::length_shift;
    do {
      if (state & state_bits::server_closed) return false;
    } while (!line_.state.compare_exchange_weak(state, (state & state_bits::lasting) | posted,
                                                std::memory_order_release,
                                                std::memory_order_relaxed));
    client_.awaiting_reply = true;
    wake_if_asleep(state);
    return true;
  }

  int client_read_reply() override {
    if (client_.closed) return -1;
    if (!client_.awaiting_reply) {
      // Nothing to answer: like a stream, wait until the server end goes.
      wait_until([](std::uint32_t s) { return (s & state_bits::server_closed) != 0; },
                 client_.spin);
      return -1;
    }
    const std::uint32_t state = wait_until([](std::uint32_t s) {
      return (s & (state_bits::message_posted | state_bits::server_closed)) !=
             state_bits::message_posted;
    }, client_.spin);
    // A reply given just before the server closed still counts.
    if (state & state_bits::message_posted) return -1;
    client_.awaiting_reply = false;
    return static_cast<unsigned char>(state & state_bits::reply_mask);
  }

  void client_close() override {
    if (client_.closed) return;
    client_.closed = true;
    close_with(state_bits::client_closed);
  }

  bool server_wait_for_client() override {
    if (server_.closed) return false;
    const std::uint32_t state = wait_until([](std::uint32_t s) {
      return (s & (state_bits::client_connected | state_bits::client_closed)) != 0;
    }, server_.spin);
    return (state & state_bits::client_connected) != 0;
  }

  std::size_t server_read(char* buffer, std::size_t capacity) override {
    if (server_.closed || capacity == 0) return 0;
    if (!server_.message_in_hand) {
      // A message posted just before the client closed is still delivered.
      const std::uint32_t state = wait_until([](std::uint32_t s) {
        return (s & (state_bits::message_posted | state_bits::client_closed)) != 0;
      }, server_.spin);
      if (!(state & state_bits::message_posted)) return 0;
      server_.message_in_hand = true;
      server_.length = (state & state_bits::length_mask) >> state_bits::length_shift;
      server_.offset = 0;
    }
    if (server_.offset == server_.length) {
      // Read again before replying: in lock-step nothing more can come.
      wait_until([](std::uint32_t s) { return (s & state_bits::client_closed) != 0; },
                 server_.spin);
      return 0;
    }
    const std::size_t count = std::min(capacity, server_.length - server_.offset);
    std::memcpy(buffer, line_.message + server_.offset, count);
    server_.offset += count;
    return count;
  }

  bool server_write_reply(char byte) override {
    // A reply to a message only partly read would let the client overwrite
    // the unread rest.
    if (server_.closed || !server_.message_in_hand || server_.offset != server_.length) {
      return false;
    }
    std::uint32_t state = line_.state.load(std::memory_order_relaxed);
    const std::uint32_t reply = static_cast<unsigned char>(byte);
    do {
      if (state & state_bits::client_closed) return false;
      // Release: the reads of the message are done before the client may
      // write the next one.
    } while (!line_.state.compare_exchange_weak(state, (state & state_bits::lasting) | reply,
                                                std::memory_order_release,
                                                std::memory_order_relaxed));
    server_.message_in_hand = false;
    wake_if_asleep(state);
    return true;
  }

  void server_close() override {
    if (server_.closed) return;
    server_.closed = true;
    close_with(state_bits::server_closed);
  }

 private:
  // Waits until |ready| holds for the state word and returns that state
  // (read with acquire). Spins first while that pays, then blocks; the
  // peer's next change wakes us because we left the sleeper bit.
  template <class Ready>
  std::uint32_t wait_until(Ready ready, SpinPolicy& policy) {
    std::uint32_t state = line_.state.load(std::memory_order_acquire);
    if (ready(state)) return state;
    const bool own_processors = own_processors_.load(std::memory_order_relaxed);
    if (spin_limit_.count() > 0 && (own_processors || policy.should_spin())) {
      if (spin(ready, state, own_processors ? std::max(spin_limit_, own_processors_spin_limit)
                                            : spin_limit_)) {
        policy.spin_succeeded();
        return state;
      }
      if (!own_processors) policy.spin_ran_out();
    } else {
      for (int turn = 0; turn < yields_before_sleep; ++turn) {
        std::this_thread::yield();
        state = line_.state.load(std::memory_order_acquire);
        if (ready(state)) return state;
      }
    }
    for (;;) {
      if (ready(state)) return state;
      if (!(state & state_bits::sleeper)) {
        if (!line_.state.compare_exchange_weak(state, state | state_bits::sleeper,
                                               std::memory_order_acquire,
                                               std::memory_order_acquire)) {
          continue;
        }
        state |= state_bits::sleeper;
      }
      platform::wait_while_equal(line_.state, state);
      state = line_.state.load(std::memory_order_acquire);
    }
  }

  // True, with |state| satisfying |ready|, when that happened within |limit|.
  template <class Ready>
  bool spin(Ready ready, std::uint32_t& state, std::chrono::nanoseconds limit) const {
    using clock = std::chrono::steady_clock;
    clock::time_point deadline{};
    for (unsigned round = 1;; ++round) {
      platform::cpu_relax();
      state = line_.state.load(std::memory_order_acquire);
      if (ready(state)) return true;
      if (round % spin_rounds_per_clock_check == 0) {
        const clock::time_point now = clock::now();
        if (round == spin_rounds_per_clock_check) {
          deadline = now + limit;
        } else if (now >= deadline) {
          return false;
        }
      }
    }
  }

  // |previous| is the state our change replaced; it cleared the sleeper bit.
  void wake_if_asleep(std::uint32_t previous) {
    if (previous & state_bits::sleeper) platform::wake_all_waiters(line_.state);
  }

  void close_with(std::uint32_t closed_bit) {
    line_.state.fetch_or(closed_bit, std::memory_order_acq_rel);
    // Closing is rare: wake whoever waits without asking whether anyone does.
    platform::wake_all_waiters(line_.state);
  }

  const std::atomic<bool>& own_processors_;
  const std::chrono::nanoseconds spin_limit_;
  SharedLine line_;
  ClientSide client_;
  ServerSide server_;
};

}  // namespace

std::unique_ptr<LineTransport> make_mailbox_transport(const std::atomic<bool>& own_processors) {
  return make_mailbox_transport(own_processors, default_spin_limit);
}

std::unique_ptr<LineTransport> make_mailbox_transport(const std::atomic<bool>& own_processors,
                                                      std::chrono::nanoseconds spin_limit) {
  // Only memory can fail here, and running out of it is said as such.
  return std::make_unique<MailboxTransport>(own_processors, spin_limit);
}

bool mailbox_has_sleeper(const LineTransport& mailbox) {
  const auto* concrete = dynamic_cast<const MailboxTransport*>(&mailbox);
  return concrete != nullptr && concrete->has_sleeper();
}

}  // namespace channel
