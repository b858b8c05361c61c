#include "platform/console/console_base.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace vk = virtual_key;

// A console whose window size and typed keys the test sets; each wait
// runs the next step of the script.
class FakeConsole final : public ConsoleBase {
 public:
  FakeConsole() : ConsoleBase({{119, 22}}) {}

  TerminalSize window{120, 30};
  std::vector<KeyRecord> typed;  // read at the next take
  std::vector<std::function<void()>> steps;

  void set_title(std::string_view) override {}
  void close() override {}

 private:
  void take_available_keys() override {
    for (const KeyRecord& record : typed) queue_typed_key(record, fits(window));
    typed.clear();
  }
  bool wait_for_input(std::optional<std::chrono::milliseconds>) override {
    if (steps.empty()) return false;
    std::function<void()> step = steps.front();
    steps.erase(steps.begin());
    step();
    return true;
  }
  void drop_unread_input() override { typed.clear(); }
  void paint_if_needed() override {}
  void paint() override { note_painted(); }
  bool screen_fits_window() override { return fits(window); }
};

std::vector<KeyRecord> press(std::uint16_t code) { return {{code, true}, {code, false}}; }

TEST(ConsoleBase, KeysTypedWhileTooSmallBecomeOneLostKeysPressOnceItFits) {
  FakeConsole console;
  console.window = {100, 30};
  console.typed = {{vk::digit_0 + 3, true}, {vk::digit_0 + 3, false}, {vk::enter, true}};
  std::vector<KeyRecord> records;
  // Still too small: nothing to read yet; then the window grows with no
  // key typed, and the note comes at once.
  console.steps = {[&] {}, [&] { console.window = {119, 22}; }};
  ASSERT_TRUE(console.read_records(records));
  EXPECT_EQ(records, press(vk::keys_lost));

  // A key typed once it fits comes as it is.
  console.typed = press(vk::digit_0 + 4);
  ASSERT_TRUE(console.read_records(records));
  EXPECT_EQ(records, press(vk::digit_0 + 4));
}

TEST(ConsoleBase, OnlyKeyPressesLostCount) {
  FakeConsole console;
  // A release of a key pressed while the window fitted is no lost key.
  console.window = {100, 30};
  console.typed = {{vk::digit_0 + 3, false}};
  console.steps = {[&] { console.window = {120, 30}; }, [&] { console.typed = press(vk::enter); }};
  std::vector<KeyRecord> records;
  ASSERT_TRUE(console.read_records(records));
  EXPECT_EQ(records, press(vk::enter));
}

TEST(ConsoleBase, WhatIsDiscardedIsNotLost) {
  FakeConsole console;
  console.window = {100, 30};
  console.typed = press(vk::digit_0 + 3);
  console.discard_pending();
  console.window = {120, 30};
  console.typed = press(vk::digit_0 + 5);
  std::vector<KeyRecord> records;
  ASSERT_TRUE(console.read_records(records));
  EXPECT_EQ(records, press(vk::digit_0 + 5));
}

// The last screen waits for a key seen on it.
TEST(ConsoleBase, LostKeysDoNotEndTheWaitForAKey) {
  FakeConsole console;
  console.window = {100, 30};
  console.typed = press(vk::space);
  console.steps = {[&] { console.window = {120, 30}; }, [&] {}};
  EXPECT_FALSE(console.wait_for_key_press());  // the script ran out: no key counted
  console.typed = press(vk::space);
  console.steps = {[&] {}};
  EXPECT_TRUE(console.wait_for_key_press());
}

}  // namespace
}  // namespace platform
