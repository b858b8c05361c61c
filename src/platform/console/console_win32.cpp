#include "platform/console/console.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/console_base.h"
#include "platform/stop_signals.h"
#include "platform/stop_signals_win32.h"

namespace platform {

namespace {

// The program's texts are ISO-8859-1, the console's code page 28591.
constexpr UINT latin1_code_page = 28591;

constexpr WORD light_grey = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

using WindowSize = TerminalSize;

class WindowsConsole final : public ConsoleBase {
 public:
  WindowsConsole(ScreenModel& screen, const ScreenRoom& room, HANDLE input, HANDLE output,
                 bool own_input, bool own_output)
      : ConsoleBase(room),
        model_(screen),
        input_(input),
        output_(output),
        own_input_(own_input),
        own_output_(own_output) {
    set_up();
  }

  ~WindowsConsole() override { close(); }

  void set_title(std::string_view latin1) override {
    if (closed_) return;
    SetConsoleTitleA(std::string(latin1).c_str());
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    // As on a terminal, the form goes with the program: the shell is left
    // with only the line that says how the run ended.
    clear_buffer();
    if (have_cursor_) SetConsoleCursorInfo(output_, &saved_cursor_);
    if (have_input_mode_) SetConsoleMode(input_, saved_input_mode_);
    if (saved_input_code_page_) SetConsoleCP(saved_input_code_page_);
    if (saved_output_code_page_) SetConsoleOutputCP(saved_output_code_page_);
    if (window_ && have_style_) SetWindowLongA(window_, GWL_STYLE, saved_style_);
    if (own_input_) CloseHandle(input_);
    if (own_output_) CloseHandle(output_);
  }

 private:
  void set_up() {
    saved_input_code_page_ = GetConsoleCP();
    saved_output_code_page_ = GetConsoleOutputCP();
    SetConsoleCP(latin1_code_page);
    SetConsoleOutputCP(latin1_code_page);

    // No maximise button and no resizing by the border, as long as the form
    // is up: the form is drawn for one size.
    window_ = GetConsoleWindow();
    if (window_) {
      SetLastError(0);
      saved_style_ = GetWindowLongA(window_, GWL_STYLE);
      have_style_ = saved_style_ != 0 || GetLastError() == 0;
      if (have_style_)
        SetWindowLongA(window_, GWL_STYLE, saved_style_ & ~(WS_MAXIMIZEBOX | WS_THICKFRAME));
    }

    have_input_mode_ = GetConsoleMode(input_, &saved_input_mode_) != 0;
    // Key by key, without echo; Ctrl-C stays a stop request. Without quick
    // edit, a click in the window cannot freeze the program's output.
    SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);

    have_cursor_ = GetConsoleCursorInfo(output_, &saved_cursor_) != 0;
    CONSOLE_CURSOR_INFO hidden{have_cursor_ ? saved_cursor_.dwSize : 25, FALSE};
    SetConsoleCursorInfo(output_, &hidden);

    clear_buffer();
  }

  // What "cls" does: every cell a light grey space, the cursor at (0, 0),
  // which also brings the window to the top of the buffer.
  void clear_buffer() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterA(output_, ' ', cells, COORD{0, 0}, &done);
    FillConsoleOutputAttribute(output_, light_grey, cells, COORD{0, 0}, &done);
    SetConsoleTextAttribute(output_, light_grey);
    SetConsoleCursorPosition(output_, COORD{0, 0});
  }

  void drop_unread_input() override { FlushConsoleInputBuffer(input_); }

  // Every key record the console has, and the changes of size among them.
  void take_available_keys() override {
    if (closed_ || lost()) return;
    for (;;) {
      DWORD waiting = 0;
      if (!GetNumberOfConsoleInputEvents(input_, &waiting)) {
        note_lost();
        return;
      }
      if (waiting == 0) return;
      INPUT_RECORD records[64];
      DWORD count = 0;
      if (!ReadConsoleInputA(input_, records, std::min<DWORD>(waiting, 64), &count)) {
        note_lost();
        return;
      }
      for (DWORD i = 0; i < count; ++i) take_record(records[i]);
    }
  }

  void take_record(const INPUT_RECORD& record) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized_ = true;
      return;
    }
    if (record.EventType != KEY_EVENT) return;
    const bool window_fits = fits(window_size());
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    // A key held down arrives as one record with its repeat count.
    const int presses = key.bKeyDown ? std::max<int>(1, key.wRepeatCount) : 1;
    for (int i = 0; i < presses; ++i)
      queue_typed_key({key.wVirtualKeyCode, key.bKeyDown != FALSE}, window_fits);
  }

  bool screen_fits_window() override { return fits(window_size()); }

  bool wait_for_input(std::optional<std::chrono::milliseconds> timeout) override {
    const DWORD timeout_ms = timeout ? static_cast<DWORD>(timeout->count()) : INFINITE;
    HANDLE handles[2] = {input_, stop_request_event()};
    const DWORD count = handles[1] ? 2 : 1;
    if (stop_signal() != 0) return false;
    DWORD woken = WaitForMultipleObjects(count, handles, FALSE, timeout_ms);
    if (woken == WAIT_FAILED) note_lost();
    return !lost() && stop_signal() == 0;
  }

  WindowSize window_size() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
  }


  void paint_if_needed() override {
    if (resized_ || model_.revision() != painted_revision_ || window_size() != painted_size_)
      paint();
  }

  void paint() override {
    if (closed_) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output_, &info)) return;
    const WindowSize size = window_size();
    const bool size_changed = resized_ || size != painted_size_;
    resized_ = false;
    // Leftovers of the message, or of a window that scrolled, go first.
    if (size_changed) clear_buffer();
    if (fits(size)) {
      paint_model(info.dwSize);
    } else {
      paint_too_small(size, info.dwSize);
    }
    painted_revision_ = model_.revision();
    painted_size_ = size;
    note_painted();
  }

  // The model's cells go into the buffer as they are, attributes and grid
  // lines included, from the top left corner.
  void paint_model(COORD buffer) {
    const int columns = std::min<int>(model_.columns(), buffer.X);
    const int rows = std::min<int>(model_.rows(), buffer.Y);
    if (columns <= 0 || rows <= 0) return;
    cells_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        const ScreenCell& cell = model_.cell(column, row);
        CHAR_INFO& shown = cells_[static_cast<std::size_t>(row * columns + column)];
        // ISO-8859-1 is the first 256 code points: the byte is the character.
        shown.Char.UnicodeChar = static_cast<WCHAR>(cell.byte);
        shown.Attributes = cell.attribute;
      }
    }
    SMALL_RECT region{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    WriteConsoleOutputW(output_, cells_.data(),
                        COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                        COORD{0, 0}, &region);
  }

  void paint_too_small(WindowSize size, COORD buffer) {
    std::vector<std::string> lines = too_small_lines(size);
    for (std::size_t row = 0; row < lines.size(); ++row)
      put_line(static_cast<int>(row), lines[row], buffer);
  }

  void put_line(int row, const std::string& latin1, COORD buffer) {
    if (row >= buffer.Y) return;
    std::wstring wide;
    for (unsigned char byte : latin1) wide += static_cast<WCHAR>(byte);
    DWORD length = static_cast<DWORD>(std::min<std::size_t>(wide.size(), buffer.X));
    DWORD done = 0;
    WriteConsoleOutputCharacterW(output_, wide.c_str(), length,
                                 COORD{0, static_cast<SHORT>(row)}, &done);
  }

  ScreenModel& model_;
  HANDLE input_;
  HANDLE output_;
  bool own_input_;
  bool own_output_;
  HWND window_ = nullptr;
  LONG saved_style_ = 0;
  bool have_style_ = false;
  DWORD saved_input_mode_ = 0;
  bool have_input_mode_ = false;
  CONSOLE_CURSOR_INFO saved_cursor_{};
  bool have_cursor_ = false;
  UINT saved_input_code_page_ = 0;
  UINT saved_output_code_page_ = 0;
  bool closed_ = false;
  bool resized_ = true;
  std::vector<CHAR_INFO> cells_;
  std::uint64_t painted_revision_ = ~std::uint64_t{0};
  WindowSize painted_size_{};
};

bool is_console_input(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

bool is_console_output(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleScreenBufferInfo(handle, &info);
}

HANDLE open_console_device(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

ConsoleOpening open_terminal_console(ScreenModel& screen, const ScreenRoom& room) {
  // Standard input or output redirected: the console the process is
  // attached to, if it has one.
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  bool own_input = false;
  if (!is_console_input(input)) {
    input = open_console_device("CONIN$");
    own_input = true;
    if (!is_console_input(input)) {
      if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
      return {nullptr, ConsoleProblem::no_console, {}};
    }
  }
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  bool own_output = false;
  if (!is_console_output(output)) {
    output = open_console_device("CONOUT$");
    own_output = true;
    if (!is_console_output(output)) {
      if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
      if (own_input) CloseHandle(input);
      return {nullptr, ConsoleProblem::no_console, {}};
    }
  }
  return {std::make_unique<WindowsConsole>(screen, room, input, output, own_input, own_output),
          ConsoleProblem::none,
          {}};
}

}  // namespace platform
