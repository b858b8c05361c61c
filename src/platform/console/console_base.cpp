/*
 * Queues the keys a system reads and hands them to callers, painting between waits. The waiting
 * loops take keys first, then check the queue or the clock, paint if needed, and only then block.
 * They share one queue, so keys typed during a pause stay there for the next read.
 */
#include "platform/console/console_base.h"

#include <algorithm>

#include "platform/stop_signals.h"

namespace platform {

namespace {

// About 25 pictures a second while the lines stream in.
constexpr auto paint_interval = std::chrono::milliseconds(40);

}  // namespace

bool ConsoleBase::take_keys_and_check_running() {
  take_available_keys();
  // However many presses were dropped, one press and release go in, behind the keys already
  // queued.
  if (keys_dropped_ && screen_fits_window()) {
    keys_dropped_ = false;
    queue_key({virtual_key::keys_lost, true});
    queue_key({virtual_key::keys_lost, false});
  }
  return !lost_ && stop_signal() == 0;
}

void ConsoleBase::queue_typed_key(KeyRecord record, bool window_fits) {
  if (window_fits) {
    queue_key(record);
  } else if (record.key_down) {
    keys_dropped_ = true;
  }
}

void ConsoleBase::discard_pending() {
  // Taking keys can itself fill the queue and set the flag, so it comes before both are cleared.
  take_available_keys();
  pending_.clear();
  keys_dropped_ = false;
  drop_unread_input();
}

bool ConsoleBase::read_records(std::vector<KeyRecord>& records) {
  records.clear();
  for (;;) {
    if (!take_keys_and_check_running()) return false;
    if (!pending_.empty()) {
      records.assign(pending_.begin(), pending_.end());
      pending_.clear();
      return true;
    }
    paint_if_needed();
    if (!wait_for_input(std::nullopt)) return false;
  }
}

void ConsoleBase::take_typed_records(std::vector<KeyRecord>& records) {
  take_available_keys();
  records.assign(pending_.begin(), pending_.end());
  pending_.clear();
}

bool ConsoleBase::pause_for(std::chrono::milliseconds duration) {
  const Clock::time_point deadline = Clock::now() + duration;
  for (;;) {
    if (!take_keys_and_check_running()) return false;
    paint_if_needed();
    // Rounded up: with 0.4 ms left this waits 1 ms, where truncation would give 0 and end the
    // pause early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return true;
    if (!wait_for_input(left)) return false;
  }
}

bool ConsoleBase::wait_for_key_press() {
  for (;;) {
    if (!take_keys_and_check_running()) return false;
    // Keys lost while the window was too small did not see this screen.
    bool pressed = std::any_of(pending_.begin(), pending_.end(), [](const KeyRecord& r) {
      return r.key_down && r.virtual_key != virtual_key::keys_lost;
    });
    // The key that ends the wait is dropped too, so the next read does not see it.
    pending_.clear();
    if (pressed) return true;
    paint_if_needed();
    if (!wait_for_input(std::nullopt)) return false;
  }
}

void ConsoleBase::repaint() {
  take_available_keys();
  paint();
}

void ConsoleBase::repaint_if_due() {
  Clock::time_point now = Clock::now();
  if (now - last_paint_ < paint_interval) return;
  // Set even if nothing gets painted, so this call also takes keys at most once per interval.
  last_paint_ = now;
  take_available_keys();
  paint_if_needed();
}

}  // namespace platform
