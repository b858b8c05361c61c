#pragma once

#include <chrono>

// When the journal is rewritten: at once at the start, at each new layer
// (synced: a layer is where a resume starts from), and otherwise at most
// every few seconds (not synced: the system writes it back soon, and a
// sync a line would cost the print its pace).
namespace journal {

enum class JournalStep { none, rewrite, rewrite_and_sync };

class JournalPacing {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds default_interval{5};

  explicit JournalPacing(Clock::duration interval = default_interval) : interval_(interval) {}

  // After each acknowledged line; |layer| is the last one begun.
  JournalStep step(Clock::time_point now, unsigned long long layer);

 private:
  Clock::duration interval_;
  bool started_ = false;
  Clock::time_point written_at_{};
  unsigned long long layer_ = 0;
};

}  // namespace journal
