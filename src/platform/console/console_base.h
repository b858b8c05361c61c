#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"

namespace platform {

// The waiting, the key queue and the paint pacing that every system's
// console shares; a system supplies the reading, waiting and painting.
class ConsoleBase : public Console {
 public:
  explicit ConsoleBase(const ScreenRoom& room) : room_(room) {}

  void discard_pending() override;
  bool read_records(std::vector<KeyRecord>& records) override;
  void take_typed_records(std::vector<KeyRecord>& records) override;
  bool pause_for(std::chrono::milliseconds duration) override;
  bool wait_for_key_press() override;
  void repaint() override;
  void repaint_if_due() override;

 protected:
  using Clock = std::chrono::steady_clock;

  // Moves every key the system has read into the queue (queue_key) and
  // notes resizes, without waiting.
  virtual void take_available_keys() = 0;
  // Blocks until input is there, a stop request comes in or |timeout|
  // passes (none: no limit). False on a stop request or when the console
  // is gone.
  virtual bool wait_for_input(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Throws away what the system holds of typed input not yet read.
  virtual void drop_unread_input() = 0;
  // Paints when the model or the window changed since the last paint.
  virtual void paint_if_needed() = 0;
  // Paints now; calls note_painted() when it did.
  virtual void paint() = 0;
  // Whether the window shows the whole screen now.
  virtual bool screen_fits_window() = 0;

  // Whether a window of |size| shows the whole screen.
  bool fits(TerminalSize size) const {
    return size.columns >= room_.minimum.columns && size.rows >= room_.minimum.rows;
  }
  // What a window of |size| too small for the screen shows instead.
  std::vector<std::string> too_small_lines(TerminalSize size) const {
    return room_.too_small_lines ? room_.too_small_lines(size) : std::vector<std::string>{};
  }

  // A key the system read. Keys typed at a window too small for the screen
  // would act unseen: they are dropped, and once the window fits again a
  // keys_lost press takes their place, so that no value is taken with keys
  // missing.
  void queue_typed_key(KeyRecord record, bool window_fits);
  void note_painted() { last_paint_ = Clock::now(); }
  // The console stopped answering: every wait ends from now on.
  void note_lost() { lost_ = true; }
  bool lost() const { return lost_; }

 private:
  // Takes the keys there are; false once a stop request or the loss of the
  // console ends every wait.
  bool take_keys_and_check_running();

  void queue_key(KeyRecord record) { pending_.push_back(record); }

  ScreenRoom room_;
  bool lost_ = false;
  bool keys_dropped_ = false;
  std::deque<KeyRecord> pending_;
  Clock::time_point last_paint_{};
};

}  // namespace platform
