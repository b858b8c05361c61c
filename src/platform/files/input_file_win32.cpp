#include "platform/files/input_file.h"

#include <windows.h>

#include <utility>

#include "platform/system_error_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

struct InputFile::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace {

// ERROR_STOPPED_ON_SYMLINK, which mingw's headers lack.
constexpr DWORD stopped_on_link = 681;

// ReadFile takes a DWORD; a gigabyte at a time stays well within it.
constexpr std::size_t largest_read_bytes = 0x40000000;

std::string last_error_text() { return system_error_text(static_cast<int>(GetLastError())); }

}  // namespace

InputFile::InputFile() : state_(std::make_unique<State>()) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&& other) noexcept {
  // The file this one had closes with |other|.
  std::swap(state_, other.state_);
  std::swap(facts_, other.facts_);
  return *this;
}
InputFile::~InputFile() { close(); }

bool InputFile::open(const std::string& path, const InputFileRules& rules, std::string& reason) {
  close();
  DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  if (rules.others_may_write) share |= FILE_SHARE_WRITE;
  // Backup semantics open a folder too, so that it is told apart as one.
  DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS;
  if (!rules.follow_last_link) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  HANDLE handle = CreateFileW(wide_from_utf8(path).c_str(), GENERIC_READ, share, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    missing_ = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    reason = system_error_text(static_cast<int>(code));
    return false;
  }
  missing_ = false;
  facts_ = InputFileFacts{};
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_DISK) {
    BY_HANDLE_FILE_INFORMATION information{};
    LARGE_INTEGER size{};
    if (!GetFileInformationByHandle(handle, &information)) {
      reason = last_error_text();
      CloseHandle(handle);
      return false;
    }
    if (!rules.follow_last_link && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      CloseHandle(handle);
      reason = system_error_text(static_cast<int>(stopped_on_link));
      return false;
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      facts_.kind = FileKind::directory;
    } else if (GetFileSizeEx(handle, &size)) {
      facts_.kind = FileKind::regular;
      facts_.size_bytes = static_cast<std::uint64_t>(size.QuadPart);
    } else {
      reason = last_error_text();
      CloseHandle(handle);
      return false;
    }
  } else if (type == FILE_TYPE_PIPE) {
    facts_.kind = FileKind::fifo;
  } else if (type == FILE_TYPE_CHAR) {
    facts_.kind = FileKind::device;
  }
  state_->handle = handle;
  return true;
}

bool InputFile::is_open() const { return state_ && state_->handle != INVALID_HANDLE_VALUE; }

const InputFileFacts& InputFile::facts() const { return facts_; }

bool InputFile::read(char* into, std::size_t most, std::size_t& got, std::string& reason) {
  got = 0;
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(most < largest_read_bytes ? most : largest_read_bytes);
  if (!ReadFile(state_->handle, into, wanted, &n, nullptr)) {
    // A pipe whose writer has gone has ended, as it does elsewhere.
    if (GetLastError() == ERROR_BROKEN_PIPE) return true;
    reason = last_error_text();
    return false;
  }
  got = n;
  return true;
}

bool InputFile::rewind(std::string& reason) {
  // SetFilePointerEx would succeed on a pipe or a console without moving.
  if (GetFileType(state_->handle) != FILE_TYPE_DISK) {
    reason = system_error_text(static_cast<int>(ERROR_SEEK_ON_DEVICE));
    return false;
  }
  LARGE_INTEGER start{};
  if (SetFilePointerEx(state_->handle, start, nullptr, FILE_BEGIN)) return true;
  reason = last_error_text();
  return false;
}

void InputFile::close() {
  if (is_open()) {
    CloseHandle(state_->handle);
    state_->handle = INVALID_HANDLE_VALUE;
  }
}

}  // namespace platform
