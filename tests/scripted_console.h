#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace test_support {

// The virtual-key code of a top-row key for |c|: digits, "-", ".", ",",
// Enter ("\r") and Backspace ("\b"); letters give their own code.
inline std::uint16_t top_row_key(char c) {
  namespace vk = platform::virtual_key;
  if (c >= '0' && c <= '9') return static_cast<std::uint16_t>(vk::digit_0 + (c - '0'));
  if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(vk::letter_a + (c - 'a'));
  switch (c) {
    case '-': return vk::minus;
    case '+': return vk::plus;
    case '.': return vk::period;
    case ',': return vk::comma;
    case '\r': return vk::enter;
    case '\b': return vk::back;
  }
  return vk::unmapped;
}

using KeyBatch = std::vector<platform::KeyRecord>;

inline KeyBatch press(std::uint16_t virtual_key) {
  return {{virtual_key, true}, {virtual_key, false}};
}

// A console whose keys are written in advance: each read hands over the
// next batch, as a terminal hands over whatever was typed since the last
// read. Reads past the end report a stop. Pauses return at once.
class ScriptedConsole final : public platform::Console {
 public:
  // One batch per key, as typed slowly.
  void type(std::string_view keys) {
    for (char c : keys) batches.push_back(press(top_row_key(c)));
  }
  // All keys in one batch, as pasted or typed fast.
  void paste(std::string_view keys) {
    KeyBatch batch;
    for (char c : keys) {
      KeyBatch one = press(top_row_key(c));
      batch.insert(batch.end(), one.begin(), one.end());
    }
    batches.push_back(batch);
  }

  void discard_pending() override { log.push_back("discard"); }
  bool read_records(std::vector<platform::KeyRecord>& records) override {
    log.push_back("read");
    if (before_read) before_read();
    if (batches.empty()) return false;
    records = batches.front();
    batches.pop_front();
    return true;
  }
  // Without waiting: the next batch, or nothing when none is left.
  void take_typed_records(std::vector<platform::KeyRecord>& records) override {
    records.clear();
    if (batches.empty()) return;
    records = batches.front();
    batches.pop_front();
  }
  bool pause_for(std::chrono::milliseconds duration) override {
    pauses.push_back(duration);
    if (during_pause) during_pause();
    return true;
  }
  bool wait_for_key_press() override { return !batches.empty(); }
  void repaint() override { ++repaints; }
  void repaint_if_due() override { ++due_repaints; }
  void set_title(std::string_view) override {}
  void close() override {}

  std::deque<KeyBatch> batches;
  std::vector<std::string> log;
  std::vector<std::chrono::milliseconds> pauses;
  std::function<void()> before_read;
  std::function<void()> during_pause;
  int repaints = 0;
  int due_repaints = 0;
};

}  // namespace test_support
