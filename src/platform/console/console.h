#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/screen_model.h"

// The user's console: shows a ScreenModel, delivers keys as key records with
// virtual-key codes, and waits. Every wait ends early on a stop request.
namespace platform {

// Virtual-key codes that the form acts on; any other key has another code.
namespace virtual_key {
constexpr std::uint16_t cancel = 0x03;
constexpr std::uint16_t back = 0x08;
constexpr std::uint16_t clear = 0x0C;
constexpr std::uint16_t enter = 0x0D;
constexpr std::uint16_t escape = 0x1B;
constexpr std::uint16_t space = 0x20;
constexpr std::uint16_t delete_key = 0x2E;
constexpr std::uint16_t digit_0 = 0x30;  // to 0x39
constexpr std::uint16_t letter_a = 0x41;  // to 0x5A
constexpr std::uint16_t keypad_0 = 0x60;  // to 0x69
constexpr std::uint16_t keypad_multiply = 0x6A;
constexpr std::uint16_t keypad_add = 0x6B;
constexpr std::uint16_t keypad_subtract = 0x6D;
constexpr std::uint16_t keypad_decimal = 0x6E;
constexpr std::uint16_t keypad_divide = 0x6F;
constexpr std::uint16_t plus = 0xBB;  // the main keyboard's + (and =)
constexpr std::uint16_t comma = 0xBC;
constexpr std::uint16_t minus = 0xBD;
constexpr std::uint16_t period = 0xBE;
constexpr std::uint16_t oem_reset = 0xE9;
constexpr std::uint16_t oem_clear = 0xFE;
constexpr std::uint16_t unmapped = 0xFF;
// Not a key: the console's note that keys typed while the window was too
// small for the screen were dropped (a code Windows reserves, which no
// console sends).
constexpr std::uint16_t keys_lost = 0x0A;
}  // namespace virtual_key

// Terminals report key presses only: each press arrives as a key-down
// record followed by its key-up record.
struct KeyRecord {
  std::uint16_t virtual_key = virtual_key::unmapped;
  bool key_down = true;
  bool operator==(const KeyRecord&) const = default;
};

class Console {
 public:
  virtual ~Console() = default;

  // Drops every key typed so far and not yet read.
  virtual void discard_pending() = 0;
  // Shows the screen, waits until at least one key record is there and
  // replaces |records| with all records there are, oldest first. False when
  // a stop request or the loss of the terminal ended the wait.
  virtual bool read_records(std::vector<KeyRecord>& records) = 0;
  // Without waiting: replaces |records| with the key records typed since
  // the last read (none where the console reads no keys this way).
  virtual void take_typed_records(std::vector<KeyRecord>& records) { records.clear(); }
  // Shows the screen and waits |duration|; false when stopped early.
  virtual bool pause_for(std::chrono::milliseconds duration) = 0;
  // Shows the screen and waits for one key press; false when stopped.
  virtual bool wait_for_key_press() = 0;

  // Shows the screen now.
  virtual void repaint() = 0;
  // Cheap between paints: shows the screen at most about 25 times a second
  // and follows resizes of the terminal meanwhile.
  virtual void repaint_if_due() = 0;

  // |latin1| as the window title, where the terminal has one.
  virtual void set_title(std::string_view latin1) = 0;
  // Gives the terminal back as it was; the destructor does it too.
  virtual void close() = 0;
};

// Columns and rows of a terminal window.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const TerminalSize&) const = default;
};

// What a window too small for the screen shows instead, line by line from
// the top (ISO-8859-1), for a window of |window|.
using TooSmallLines = std::vector<std::string> (*)(TerminalSize window);

// The room a screen needs, and what it says in less.
struct ScreenRoom {
  TerminalSize minimum;
  TooSmallLines too_small_lines = nullptr;
};

// Why no console could be had, for the caller to put in words.
enum class ConsoleProblem {
  none,
  no_terminal,            // none on standard input and output, none controlling
  no_console,             // Windows: the process has no console
  unknown_terminal_type,  // no description of the terminal type
  cannot_place_cursor,    // a type that cannot (TERM=dumb, a printing terminal)
};

struct ConsoleOpening {
  std::unique_ptr<Console> console;  // null on failure
  ConsoleProblem problem = ConsoleProblem::none;
  std::string terminal_type;  // TERM as the environment has it, for the type's problems
};

// The terminal of standard input and output, or else the controlling
// terminal. |screen| must outlive the console. A window smaller than
// |room.minimum| shows room.too_small_lines instead of the screen, and keys
// typed meanwhile are dropped; once it fits again, a press of
// virtual_key::keys_lost says so.
ConsoleOpening open_terminal_console(ScreenModel& screen, const ScreenRoom& room);

}  // namespace platform
