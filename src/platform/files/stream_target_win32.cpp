/*
 * Sorts targets by asking the system what a path opens as, or whether it has attributes at all.
 */
#include <windows.h>

#include "platform/files/file_system.h"
#include "platform/wide_text_win32.h"

namespace platform {

bool names_a_stream(const std::string& path) {
  // Access 0 is enough to query the type, and backup semantics are what let a folder be opened.
  HANDLE handle = CreateFileW(wide_from_utf8(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // NUL, CON and pipes are not disk files; neither is a folder.
  BY_HANDLE_FILE_INFORMATION information {};
  bool disk_file = GetFileType(handle) == FILE_TYPE_DISK &&
                   GetFileInformationByHandle(handle, &information) &&
                   !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  return !disk_file;
}

bool names_nothing(const std::string& path) {
  if (GetFileAttributesW(wide_from_utf8(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  DWORD code = GetLastError();
  // Other errors, such as a denied access, do not show that the name is free, so they give false.
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace platform
