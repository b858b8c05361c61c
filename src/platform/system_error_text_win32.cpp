#include "platform/system_error_text.h"

#include <windows.h>

#include <charconv>

#include "platform/display_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// The text in |language|, or empty when the system has none in it.
std::wstring message_in(DWORD code, DWORD language) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, language, text, sizeof text / sizeof text[0],
                                nullptr);
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                        text[length - 1] == L' ' || text[length - 1] == L'.')) {
    --length;
  }
  return std::wstring(text, length);
}

}  // namespace

std::string system_error_text(int code) {
  DWORD error = static_cast<DWORD>(code);
  // The language the user reads Windows in; else the system's own choice.
  std::wstring text = message_in(error, GetUserDefaultUILanguage());
  if (text.empty()) text = message_in(error, 0);
  if (!text.empty()) return shown_name(utf8_from_wide(text));
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, error).ptr;
  return "erreur " + std::string(digits, end);
}

}  // namespace platform
