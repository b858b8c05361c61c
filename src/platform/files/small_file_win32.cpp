/*
 * Writes the new content to a sibling file and moves it over the path, and creates chains of
 * folders, through the wide-character calls. The reason for a failure is the thread's last error,
 * which failed() reads, so it is saved before cleanup and set again after.
 */
#include "platform/files/small_file.h"

#include <windows.h>

#include "platform/system_error_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

bool failed(std::string& reason) {
  reason = system_error_text(static_cast<int>(GetLastError()));
  return false;
}

}  // namespace

bool replace_small_file(const std::string& path, std::string_view content, bool durable,
                        std::string& reason) {
  const std::wstring target = wide_from_utf8(path);
  const std::wstring fresh = wide_from_utf8(path + ".new");
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed(reason);
  bool written = true;
  std::string_view left = content;
  while (written && !left.empty()) {
    // Pieces of at most 1 MiB keep the length within a DWORD: 2.5 MiB takes three writes.
    DWORD piece = left.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(left.size());
    DWORD wrote = 0;
    written = WriteFile(file, left.data(), piece, &wrote, nullptr) != 0;
    left.remove_prefix(wrote);
  }
  if (written && durable) written = FlushFileBuffers(file) != 0;
  DWORD code = GetLastError();
  // Closed before the delete or the move, since the handle was opened without sharing and would
  // block both.
  CloseHandle(file);
  if (!written) {
    DeleteFileW(fresh.c_str());
    SetLastError(code);
    return failed(reason);
  }
  // With write-through the move returns only once it has reached the disk.
  DWORD flags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  if (!MoveFileExW(fresh.c_str(), target.c_str(), flags)) {
    code = GetLastError();
    DeleteFileW(fresh.c_str());
    SetLastError(code);
    return failed(reason);
  }
  return true;
}

bool make_folders(const std::string& folder, std::string& reason) {
  const std::wstring wide = wide_from_utf8(folder);
  // "C:\a\b" gives "C:", which is skipped, then "C:\a" and "C:\a\b".
  for (std::size_t end = 1; end <= wide.size(); ++end) {
    if (end != wide.size() && wide[end] != L'\\' && wide[end] != L'/') continue;
    std::wstring part = wide.substr(0, end);
    // "C:" and "\\server\share" are not folders to create.
    if (part.size() <= 2 || part.back() == L':') continue;
    if (CreateDirectoryW(part.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
      continue;
    // A refusal on the way is not final: the folder may exist already, and if it does not, a later
    // step fails.
    if (GetLastError() == ERROR_ACCESS_DENIED && end != wide.size()) continue;
    return failed(reason);
  }
  // ERROR_ALREADY_EXISTS also comes for a plain file, so the whole path is checked to be a folder.
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failed(reason);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_DIRECTORY);
    return failed(reason);
  }
  return true;
}

std::string path_in_folder(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

}  // namespace platform
