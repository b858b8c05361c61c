/*
 * Reads a small key file through one Windows handle, up to a limit, and hands the bytes over only
 * once the size is known to be allowed. A failure sets the error and leaves the caller's bytes
 * untouched.
 */
#include <windows.h>

#include "platform/wide_text_win32.h"
#include "text/latin1_literal.h"
#include "upload/api_key.h"

namespace upload {

// Who may read the file is the folder's ACL's business on Windows: the
// user's profile is private by default.
bool read_key_file(const std::string& path, std::string& bytes, std::string& error) {
  HANDLE file = CreateFileW(platform::wide_from_utf8(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "ouverture impossible (erreur Windows " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The extra byte tells a file of exactly the largest size from a larger one.
  char buffer[largest_key_file + 1];
  DWORD total = 0;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buffer + total, sizeof buffer - total, &n, nullptr)) {
      // The error code is taken before CloseHandle, which could replace it.
      error = "lecture impossible (erreur Windows " + std::to_string(GetLastError()) + ")";
      CloseHandle(file);
      return false;
    }
    if (n == 0) break;
    total += n;
    if (total == sizeof buffer) break;
  }
  CloseHandle(file);
  if (total > largest_key_file) {
    error = key_file_too_large;
    return false;
  }
  bytes.assign(buffer, total);
  return true;
}

}  // namespace upload
