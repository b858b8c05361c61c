/*
 * Exercises the Windows console code against a live console, from both sides: the fixture keeps
 * its own handles to the input and screen buffers beside the Console under test. Input tests
 * inject records through one handle and check what the Console reports; the screen test draws into
 * a ScreenModel, repaints and reads the cells back through the other. The console itself outlives
 * each test, so setup flushes leftover input before it opens a Console. Where input must arrive
 * during a wait, a second thread sends it and is joined before the test ends.
 */
#include "platform/console/console.h"

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/stop_signals.h"
#include "text/latin1_literal.h"

// These run in a real console (scripts/windows-test.sh gives them one in
// tmux): keys go in as input records, the screen is read back cell by cell.
namespace platform {
namespace {

using namespace std::chrono_literals;
namespace vk = virtual_key;

// These tests are about keys and modes, not the size of the window.
constexpr ScreenRoom any_window{{1, 1}};

// CONIN$ and CONOUT$ name the console itself, so this works even when the standard streams are
// redirected. Failure gives INVALID_HANDLE_VALUE, not null.
HANDLE open_device(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The character field stays zero, so a test passes only if the virtual key code is what gets
// translated.
INPUT_RECORD key(WORD code, bool down, WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = code;
  return record;
}

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = open_device("CONIN$");
    output_ = open_device("CONOUT$");
    ASSERT_NE(input_, INVALID_HANDLE_VALUE) << "needs a console: run scripts/windows-test.sh";
    ASSERT_NE(output_, INVALID_HANDLE_VALUE);
    // Records left by an earlier test would otherwise be read as this one's keys.
    FlushConsoleInputBuffer(input_);
    ConsoleOpening opening = open_terminal_console(screen_, any_window);
    ASSERT_NE(opening.console, nullptr) << static_cast<int>(opening.problem);
    console_ = std::move(opening.console);
  }

  void TearDown() override {
    // Runs even when an ASSERT ended SetUp early, so console_ may be null and either handle may
    // still be invalid.
    console_.reset();
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
  }

  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void inject(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputA(input_, records.data(), static_cast<DWORD>(records.size()),
                                   &written));
    ASSERT_EQ(written, records.size());
  }

  std::vector<CHAR_INFO> read_back(int columns, int rows) {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns * rows));
    // The rectangle includes its last column and row: 80 by 25 cells end at 79 and 24.
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    // EXPECT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(ReadConsoleOutputA(output_, cells.data(),
                                   COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                                   COORD{0, 0}, &region));
    return cells;
  }

  // Declared before console_ and so destroyed after it: repaint() takes no arguments and draws
  // from this model, which must outlive the Console.
  ScreenModel screen_;
  std::unique_ptr<Console> console_;
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
};

TEST_F(WindowsConsole, ScreenBufferHoldsTheModelsBytesAndAttributes) {
  struct Text {
    int column, row;
    std::uint16_t attribute;
    const char* bytes;
  } texts[] = {
      {4, 11, cell_attribute::dark_yellow, "Objet 3d:"},
      {22, 11, cell_attribute::light_grey, "visière"_latin1},  // one Latin-1 byte
      {2, 3, cell_attribute::light_grey | cell_attribute::grid_top | cell_attribute::grid_left, " "},
      {3, 3, cell_attribute::light_grey | cell_attribute::grid_top, "  "},
      {5, 3, cell_attribute::light_grey | cell_attribute::grid_top | cell_attribute::grid_right, " "},
      {2, 4, cell_attribute::light_grey | cell_attribute::grid_left, " "},
      {118, 24, cell_attribute::dark_yellow, "|"},  // the last cells of the model
  };
  for (const Text& t : texts) {
    screen_.set_attribute(t.attribute);
    screen_.set_cursor(t.column, t.row);
    screen_.write(t.bytes);
  }
  console_->repaint();

  std::vector<CHAR_INFO> cells = read_back(screen_.columns(), screen_.rows());
  int mismatches = 0;
  for (int row = 0; row < screen_.rows(); ++row) {
    for (int column = 0; column < screen_.columns(); ++column) {
      // Cells come row by row, so in a width of 80, column 4 of row 11 is at 11 * 80 + 4 = 884.
      const CHAR_INFO& shown = cells[static_cast<std::size_t>(row * screen_.columns() + column)];
      const ScreenCell& wanted = screen_.cell(column, row);
      // AsciiChar is a plain char, which may be signed: è, byte 0xE8, would compare as -24 instead
      // of 232 without the cast.
      if (static_cast<unsigned char>(shown.Char.AsciiChar) != wanted.byte ||
          shown.Attributes != wanted.attribute) {
        // Prints the first five only, but counts on for the total.
        if (++mismatches <= 5)
          ADD_FAILURE() << "cell " << column << "," << row << ": "
                        << int(static_cast<unsigned char>(shown.Char.AsciiChar)) << "/"
                        << shown.Attributes << " instead of " << int(wanted.byte) << "/"
                        << wanted.attribute;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  // 28591 is the Windows code page for ISO 8859-1, under which the model's bytes show as Latin-1.
  EXPECT_EQ(GetConsoleOutputCP(), 28591u);
}

TEST_F(WindowsConsole, EveryRecordOfOneReadComesInOrder) {
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  inject({key(VK_NUMPAD1, true), key(VK_NUMPAD1, false), focus,
          key(VK_DECIMAL, true, 2), key(VK_DECIMAL, false),  // held: one record, two presses
          key(VK_SUBTRACT, true), key(VK_SUBTRACT, false),
          key(VK_RETURN, true), key(VK_RETURN, false)});
  std::vector<KeyRecord> records;
  ASSERT_TRUE(console_->read_records(records));
  // Nine records in, nine out: the focus event vanishes, and the held decimal key's repeat count
  // of 2 becomes two presses with a single release.
  const std::vector<KeyRecord> expected = {
      {vk::keypad_0 + 1, true}, {vk::keypad_0 + 1, false},
      {vk::keypad_decimal, true}, {vk::keypad_decimal, true}, {vk::keypad_decimal, false},
      {vk::keypad_subtract, true}, {vk::keypad_subtract, false},
      {vk::enter, true}, {vk::enter, false}};
  EXPECT_EQ(records, expected);
}

TEST_F(WindowsConsole, DiscardDropsWhatWasTypedBefore) {
  inject({key('7', true), key('7', false)});
  console_->discard_pending();
  // read_records waits until there is a key, so something must follow the discard. Had the 7
  // survived, it would come first.
  inject({key(VK_BACK, true)});
  std::vector<KeyRecord> records;
  ASSERT_TRUE(console_->read_records(records));
  EXPECT_EQ(records, (std::vector<KeyRecord>{{vk::back, true}}));
}

TEST_F(WindowsConsole, WaitsForAKeyThatComesLaterAndIgnoresReleases) {
  inject({key(VK_RETURN, false)});  // the release of the Enter that ended the form
  std::thread typist([this] {
    std::this_thread::sleep_for(100ms);
    inject({key('A', true), key('A', false)});
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(console_->wait_for_key_press());
  // Less than the typist's 100 ms, because its sleep may begin before start is taken. A wait ended
  // by the queued release would return almost at once and fail here.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
  // The checks above are EXPECT so that this is reached: destroying a thread not yet joined
  // terminates the process.
  typist.join();
}

TEST_F(WindowsConsole, KeysTypedDuringAPauseWaitForTheNextRead) {
  std::thread typist([this] {
    std::this_thread::sleep_for(30ms);
    inject({key('5', true), key('5', false)});
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(console_->pause_for(150ms));
  // The key arrives at about 30 ms, yet must not cut the pause short. The full 150 ms can be asked
  // for, as start is taken before the pause begins.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
  typist.join();
  std::vector<KeyRecord> records;
  ASSERT_TRUE(console_->read_records(records));
  EXPECT_EQ(records, (std::vector<KeyRecord>{{vk::digit_0 + 5, true}, {vk::digit_0 + 5, false}}));
}

TEST_F(WindowsConsole, CloseGivesTheConsoleBack) {
  // The fixture's Console has already changed the mode; it must go first, or the values saved
  // below would be its own.
  console_.reset();
  DWORD mode_before = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &mode_before));
  const UINT code_page_before = GetConsoleOutputCP();
  CONSOLE_CURSOR_INFO cursor_before{};
  ASSERT_TRUE(GetConsoleCursorInfo(output_, &cursor_before));

  ConsoleOpening opening = open_terminal_console(screen_, any_window);
  ASSERT_NE(opening.console, nullptr) << static_cast<int>(opening.problem);
  DWORD mode = 0;
  GetConsoleMode(input_, &mode);
  EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);  // key by key, no echo
  EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u);                    // Ctrl-C stays a request
  EXPECT_EQ(GetConsoleOutputCP(), 28591u);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output_, &cursor);
  EXPECT_FALSE(cursor.bVisible);

  opening.console->close();
  GetConsoleMode(input_, &mode);
  // The whole mode is compared, not just the bits checked above.
  EXPECT_EQ(mode, mode_before);
  EXPECT_EQ(GetConsoleOutputCP(), code_page_before);
  GetConsoleCursorInfo(output_, &cursor);
  EXPECT_EQ(cursor.bVisible, cursor_before.bVisible);
}

// Last: the request stays recorded for the rest of the process.
TEST_F(WindowsConsole, StopRequestEndsAWaitForKeys) {
  // Must precede the event: with no handler installed, Ctrl-C ends the process by default.
  install_stop_signals();
  std::thread interrupter([] {
    std::this_thread::sleep_for(100ms);
    // Group 0 means every process attached to this console, the test included.
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  });
  std::vector<KeyRecord> records;
  // No key is ever injected, so only the stop request can end this read, and false reports it.
  EXPECT_FALSE(console_->read_records(records));
  EXPECT_NE(stop_signal(), 0);
  interrupter.join();
}

}  // namespace
}  // namespace platform
