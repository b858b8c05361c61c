#include "platform/environment_variable.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace platform {

// The wide call: the narrow one gives the values in the ANSI code page,
// which cannot hold every user's folder name.
std::optional<std::string> environment_variable(const char* name) {
  std::wstring wide_name = wide_from_utf8(name);
  SetLastError(ERROR_SUCCESS);
  DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (needed == 0)
    return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                    : std::optional<std::string>(std::string());
  // The value may change between the two calls: ask until it fits.
  for (;;) {
    std::wstring value(needed, L'\0');
    DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    if (length == 0)
      return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                      : std::optional<std::string>(std::string());
    if (length < needed) {
      value.resize(length);
      return utf8_from_wide(value);
    }
    needed = length;
  }
}

}  // namespace platform
