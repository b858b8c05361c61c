#include "platform/files/small_file.h"

#include <windows.h>

#include "platform/system_error_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

// Who may write the file is not read here: the folders under the user's
// profile are the user's own, and Windows' rights are a descriptor, not
// bits to compare.
SmallFileReading read_small_file(const std::string& path, std::size_t largest_bytes) {
  SmallFileReading reading;
  const std::wstring wide_path = wide_from_utf8(path);
  HANDLE file = CreateFileW(wide_path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    DWORD attributes = GetFileAttributesW(wide_path.c_str());
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
      reading.status = SmallFileReading::Status::missing;
    // A folder is refused by the opening itself, as access denied.
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      reading.status = SmallFileReading::Status::not_regular;
    else
      reading.reason = system_error_text(static_cast<int>(code));
    return reading;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    reading.status = SmallFileReading::Status::not_regular;
    return reading;
  }
  std::string bytes(largest_bytes + 1, '\0');
  std::size_t total = 0;
  while (total < bytes.size()) {
    DWORD n = 0;
    if (!ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &n,
                  nullptr)) {
      reading.reason = system_error_text(static_cast<int>(GetLastError()));
      CloseHandle(file);
      return reading;
    }
    if (n == 0) break;
    total += n;
  }
  CloseHandle(file);
  if (total > largest_bytes) {
    reading.status = SmallFileReading::Status::too_large;
    return reading;
  }
  bytes.resize(total);
  reading.bytes = std::move(bytes);
  reading.status = SmallFileReading::Status::read;
  return reading;
}

}  // namespace platform
