#include "printer/session.h"

#include <algorithm>

#include "printer/print_messages.h"

// Deadlines, the user's requests and progress.
namespace printer::session {

namespace {

// The lines before the last acknowledged one whose moves the printer may
// still be running: its planner holds 16 on most boards, some hold 32.
constexpr std::uint64_t planner_lines = 32;

}  // namespace

std::chrono::milliseconds Session::silence_allowed() const {
  using std::chrono::milliseconds;
  if (in_heating_wait()) return timings_.silence;
  std::uint64_t queued_us = 0;
  const std::uint64_t first = acked_ > planner_lines ? acked_ - planner_lines + 1 : 1;
  for (std::uint64_t n = first; n < send_pos_; ++n)
    if (const SentLine* line = history_.find(n)) queued_us += line->planned_us;
  // Twice the moves' time at their feed: acceleration and a slower speed
  // factor make them longer.
  const milliseconds queued(2 * queued_us / 1000);
  return std::max(timings_.keepalive, queued) + timings_.silence_margin;
}

void Session::check_deadlines() {
  const TimePoint now = clock_.now();
  switch (stage_) {
    case Stage::starting:
      if (now >= start_deadline_) {
        outcome_.never_answered = true;
        finish(PrintResult::failed, never_answered_text(port_));
      } else if (now >= next_probe_) {
        write_sync();
        next_probe_ = now + timings_.probe_interval;
      }
      break;
    case Stage::printing:
      if ((outstanding() > 0 || slot_oks_owed_ > 0 || !writes_.empty()) &&
          now - last_life_ >= silence_allowed())
        recover();
      if (park_ == Park::parked && progress_.paused && now >= next_motors_keepalive_) keep_motors_on();
      break;
    case Stage::switching_off:
      if (interrupting_heating_ && !heating_told_ && now >= heating_grace_end_) {
        // The firmware reads M108 only after the wait: queue the heaters'
        // switch-off behind it, so that it follows the wait at once.
        heating_told_ = true;
        in_flight_allowed_ = 4;
        observer_.message(heating_wait_goes_on_text());
      }
      if ((outstanding() > 0 || slot_oks_owed_ > 0) && now - last_life_ >= timings_.switch_off_wait) {
        const bool last_in_flight = switch_off_next_ == switch_off_commands_.size();
        if (switch_off_skipped_ || last_in_flight || !outcome_.printer_said.empty()) {
          finish_switch_off(false);
        } else {
          // Once, an answer lost: the next command goes. The printer takes
          // it only in order, or asks for what it misses.
          switch_off_skipped_ = true;
          acked_ = send_pos_ - 1;
          slot_oks_owed_ = 0;
          life();
        }
      }
      break;
    case Stage::finished:
      break;
  }
}

TimePoint Session::next_deadline() const {
  const TimePoint now = clock_.now();
  TimePoint deadline = now + timings_.control_poll;
  switch (stage_) {
    case Stage::starting:
      deadline = std::min({deadline, start_deadline_, next_probe_});
      break;
    case Stage::printing:
      if (outstanding() > 0 || slot_oks_owed_ > 0 || !writes_.empty())
        deadline = std::min(deadline, last_life_ + silence_allowed());
      if (park_ == Park::parked && progress_.paused)
        deadline = std::min(deadline, next_motors_keepalive_);
      break;
    case Stage::switching_off:
      if (interrupting_heating_ && !heating_told_) deadline = std::min(deadline, heating_grace_end_);
      if (outstanding() > 0 || slot_oks_owed_ > 0)
        deadline = std::min(deadline, last_life_ + timings_.switch_off_wait);
      break;
    case Stage::finished:
      break;
  }
  return deadline;
}

void Session::poll_control() {
  for (;;) {
    const PrintRequest request = control_.take_request();
    if (request == PrintRequest::none || stage_ == Stage::finished) return;
    switch (request) {
      case PrintRequest::pause:
      case PrintRequest::resume: {
        const bool paused = request == PrintRequest::pause;
        if (stage_ != Stage::switching_off && progress_.paused != paused) {
          progress_.paused = paused;
          if (paused && stage_ == Stage::printing && park_ == Park::none) park_ = Park::wanted;
          if (!paused && park_ == Park::wanted) park_ = Park::none;
          if (!paused && park_ == Park::parked) unpark();
          report_progress();
        }
        break;
      }
      case PrintRequest::cancel:
        if (stage_ == Stage::starting) {
          finish(PrintResult::cancelled, cancelled_text(0));
        } else if (stage_ == Stage::printing) {
          note_stop_position();
          begin_switch_off(PrintResult::cancelled, cancelled_text(outcome_.stopped_at_file_line));
        } else {
          // Asked again while switching off: the user gives up waiting.
          finish_switch_off(false);
        }
        break;
      case PrintRequest::faster:
      case PrintRequest::slower:
        change_speed(request);
        break;
      case PrintRequest::none:
        break;
    }
  }
}

void Session::report_progress() {
  progress_.total_lines = source_.total_lines();
  progress_.heating_wait = in_heating_wait();
  observer_.progress(progress_);
}

}  // namespace printer::session
