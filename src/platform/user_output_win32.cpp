#include "platform/user_output.h"

#include <windows.h>

#include <string>

#include "platform/display_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

bool is_console(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetConsoleMode(handle, &mode) != 0;
}


void write_text(DWORD which, std::string_view latin1) {
  HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (is_console(handle, mode)) {
    // The progress line rewrites itself with "\r" and an erase-line sequence.
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0)
      SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    std::wstring wide = wide_from_utf8(display_as_utf8(latin1));
    const wchar_t* p = wide.data();
    DWORD left = static_cast<DWORD>(wide.size());
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, p, left, &written, nullptr) || written == 0) return;
      p += written;
      left -= written;
    }
    return;
  }
  // A redirected stream gets UTF-8, the same bytes as the other systems give.
  std::string bytes = display_as_utf8(latin1);
  const char* p = bytes.data();
  DWORD left = static_cast<DWORD>(bytes.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, p, left, &written, nullptr) || written == 0) return;
    p += written;
    left -= written;
  }
}

}  // namespace

void write_error_text(std::string_view latin1) { write_text(STD_ERROR_HANDLE, latin1); }
void write_output_text(std::string_view latin1) { write_text(STD_OUTPUT_HANDLE, latin1); }

bool error_stream_is_terminal() {
  DWORD mode = 0;
  return is_console(GetStdHandle(STD_ERROR_HANDLE), mode);
}

bool output_stream_is_terminal() {
  DWORD mode = 0;
  return is_console(GetStdHandle(STD_OUTPUT_HANDLE), mode);
}

}  // namespace platform
