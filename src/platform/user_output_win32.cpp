/*
 * Writes the program's messages to the standard streams on Windows and tells whether those streams
 * are consoles. Ordinary text goes through write_text, which turns it into UTF-8, and then
 * write_utf8, which picks WriteConsoleW or WriteFile by what the handle is; JSON bytes enter at
 * write_utf8 directly. The out-of-memory path shares only is_console with these and fills its own
 * stack buffers. Handles are fetched anew on each call, so no state is kept here.
 */
#include "platform/user_output.h"

#include <windows.h>

#include <string>

#include "platform/display_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// GetConsoleMode fails for a pipe or a file, which is the test itself; mode is meaningful only
// when this returns true.
bool is_console(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}

// Text of |utf8| to a console as UTF-16, to anything else as these bytes.
bool write_utf8(HANDLE handle, std::string_view utf8) {
  DWORD mode = 0;
  if (is_console(handle, mode)) {
    // The progress line rewrites itself with "\r" and an erase-line sequence.
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0)
      SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    std::wstring wide = wide_from_utf8(utf8);
    const wchar_t* p = wide.data();
    // Counts UTF-16 units, not the bytes of utf8.
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
      DWORD written = 0;
      // A call that succeeds but writes nothing counts as failure, or the loop would never end.
      if (!WriteConsoleW(handle, p, left, &written, nullptr) || written == 0) return false;
      p += written;
      left -= written;
    }
    return true;
  }
  const char* p = utf8.data();
  DWORD left = static_cast<DWORD>(utf8.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, p, left, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

// A redirected stream gets UTF-8, the same bytes as the other systems give.
bool write_text(DWORD which, std::string_view latin1) {
  // Null means the process has no such stream, as a windowed program may not.
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  return write_utf8(handle, display_as_utf8(latin1));
}

}  // namespace

bool write_error_text(std::string_view latin1) { return write_text(STD_ERROR_HANDLE, latin1); }

bool write_error_text_without_allocating(std::initializer_list<std::string_view> latin1) noexcept {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  // Decides which of the two buffers is filled and sent; length counts units of that one.
  const bool console = is_console(handle, mode);
  // ISO-8859-1 is the first 256 code points: each byte is its UTF-16 unit.
  wchar_t wide[256];
  char utf8[512];
  DWORD length = 0;
  for (std::string_view piece : latin1) {
    for (unsigned char byte : piece) {
      if (length + 2 > sizeof utf8 || length >= 256) break;
      if (console) {
        wide[length++] = static_cast<wchar_t>(byte);
      } else if (byte < 0x80) {
        utf8[length++] = static_cast<char>(byte);
      } else {
        // 0xE9 becomes 0xC3 0xA9: the top two bits go in the first byte, the low six in the
        // second.
        utf8[length++] = static_cast<char>(0xC0 | (byte >> 6));
        utf8[length++] = static_cast<char>(0x80 | (byte & 0x3F));
      }
    }
  }
  DWORD written = 0;
  return console ? WriteConsoleW(handle, wide, length, &written, nullptr) != 0
                 : WriteFile(handle, utf8, length, &written, nullptr) != 0;
}
bool write_output_text(std::string_view latin1) { return write_text(STD_OUTPUT_HANDLE, latin1); }

bool write_output_bytes(std::string_view utf8) {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && write_utf8(handle, utf8);
}

bool error_stream_is_terminal() {
  DWORD mode = 0;
  return is_console(GetStdHandle(STD_ERROR_HANDLE), mode);
}

bool output_stream_is_terminal() {
  DWORD mode = 0;
  return is_console(GetStdHandle(STD_OUTPUT_HANDLE), mode);
}

int error_stream_columns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  // Both edges are inclusive, so columns 0 to 79 give 80.
  return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace platform
