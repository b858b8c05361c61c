/*
 * Serves a file to upload from a Windows handle. open_source_file opens it, checks its type and
 * takes its size on that handle, and gives both to a WindowsSourceFile, which closes the handle
 * when it goes.
 */
#include <windows.h>

#include "platform/wide_text_win32.h"
#include "text/latin1_literal.h"
#include "upload/file_body.h"
#include "upload/file_refusals.h"

namespace upload {

namespace {

std::string system_message(DWORD code) {
  return "erreur Windows " + std::to_string(code);
}

class WindowsSourceFile final : public SourceFile {
 public:
  WindowsSourceFile(HANDLE file, std::uint64_t size) : file_(file), size_(size) {}
  ~WindowsSourceFile() override { CloseHandle(file_); }
  std::uint64_t size() const override { return size_; }
  bool read(char* into, std::size_t most, std::size_t& got, std::string& error) override {
    DWORD n = 0;
    // ReadFile counts in 32 bits, so one call asks for at most 1 GiB: a request for 5 GiB gets 1
    // GiB or less, and |got| says how much.
    DWORD wanted = most > 0x40000000 ? 0x40000000 : static_cast<DWORD>(most);
    if (!ReadFile(file_, into, wanted, &n, nullptr)) {
      error = "lecture impossible: " + system_message(GetLastError());
      return false;
    }
    got = n;
    return true;
  }

 private:
  HANDLE file_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<SourceFile> open_source_file(const std::string& path, std::string& error) {
  // Leaving out FILE_SHARE_WRITE keeps others from opening the file for writing while it is sent,
  // so the size taken below holds.
  HANDLE file = CreateFileW(platform::wide_from_utf8(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    error = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                ? std::string("fichier introuvable")
                : system_message(code);
    return nullptr;
  }
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    error = not_a_regular_file;
    return nullptr;
  }
  return std::make_unique<WindowsSourceFile>(file, static_cast<std::uint64_t>(size.QuadPart));
}

}  // namespace upload
