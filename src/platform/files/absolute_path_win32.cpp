/*
 * Lets the system complete the path in UTF-16 and converts the result back to UTF-8.
 */
#include "platform/files/absolute_path.h"

#include <windows.h>

#include <vector>

#include "platform/wide_text_win32.h"

namespace platform {

std::string absolute_path(const std::string& path) {
  if (path.empty()) return path;
  const std::wstring wide = wide_from_utf8(path);
  std::vector<wchar_t> full(MAX_PATH);
  for (;;) {
    DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                    nullptr);
    if (length == 0) return path;
    // On success the length leaves out the final null; when the buffer is too small, it is the
    // size needed, null included.
    if (length < full.size()) return utf8_from_wide(std::wstring_view(full.data(), length));
    full.resize(length);
  }
}

}  // namespace platform
