#include "platform/file_system.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/display_text.h"
#include "platform/system_error_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// The system's text for |code|, in the user's language.
std::string reason(DWORD code) { return system_error_text(static_cast<int>(code)); }

std::string write_error(DWORD code) { return "\xE9" "criture impossible: " + reason(code); }

std::size_t last_separator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

std::wstring directory_of(const std::wstring& path) {
  auto separator = last_separator(path);
  if (separator == std::wstring::npos) {
    // "C:name" lies in the current directory of drive C.
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    return L".";
  }
  // Keep the separator of a root ("\\name", "C:\\name").
  if (separator == 0 || (separator == 2 && path[1] == L':')) {
    return path.substr(0, separator + 1);
  }
  return path.substr(0, separator);
}

std::wstring name_of(const std::wstring& path) {
  auto separator = last_separator(path);
  if (separator == std::wstring::npos) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(2);
    return path;
  }
  return path.substr(separator + 1);
}

std::wstring join(const std::wstring& directory, const std::wstring& name) {
  wchar_t last = directory.back();
  if (last == L'/' || last == L'\\' || last == L':') return directory + name;
  return directory + L"\\" + name;
}

bool is_directory(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::atomic<unsigned> temporary_counter{0};

// While the disposition says "delete", the system removes the file when its
// handle closes, also when the process is ended from outside.
bool set_delete_on_close(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// The hidden temporary name: a stem of the target's name, cut so that the
// whole stays within the 255 characters a name may have, never between the
// two halves of a surrogate pair.
std::wstring temporary_name(const std::wstring& name, const std::wstring& tail) {
  constexpr std::size_t name_max = 255;
  std::size_t stem = name.size();
  if (1 + stem + tail.size() > name_max) {
    stem = name_max > 1 + tail.size() ? name_max - 1 - tail.size() : 0;
    if (stem > 0 && name[stem] >= 0xDC00 && name[stem] <= 0xDFFF) --stem;
  }
  return L"." + name.substr(0, stem) + tail;
}

}  // namespace

struct TargetFile::State {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool stream = false;
  bool durable = true;
  std::wstring temporary;
  std::wstring target;
  std::string shown_target;

  ~State() {
    // The temporary file goes with its handle (delete on close).
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
};

TargetFile::TargetFile() = default;
TargetFile::~TargetFile() = default;

bool TargetFile::open(const std::string& path, std::string& error) {
  discard();
  auto state = std::make_unique<State>();
  state->target = wide_from_utf8(path);
  state->shown_target = shown_name(path);
  if (is_directory(state->target)) {
    error = state->shown_target + " est un r\xE9pertoire";
    return false;
  }
  // Opening it as a redirection would: the check that it may be written,
  // and what tells a device (NUL, CON, COM1) or a pipe from a file.
  HANDLE existing = CreateFileW(state->target.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      error = "ouverture de " + state->shown_target + " impossible: " + reason(code);
      return false;
    }
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    state->file = existing;
    state->stream = true;
    state->durable = false;
    state_ = std::move(state);
    return true;
  } else {
    CloseHandle(existing);
  }

  const std::wstring directory = directory_of(state->target);
  // The process id and a counter make the name unique between runs and
  // within one; CREATE_NEW still refuses a file that happens to be there.
  const std::wstring name = name_of(state->target);
  const std::wstring process = std::to_wstring(GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring tail = L"." + process + L"-" +
                        std::to_wstring(temporary_counter.fetch_add(1)) + L".tmp";
    std::wstring candidate = join(directory, temporary_name(name, tail));
    // No sharing: nobody opens the file while it is being written.
    HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // A run ended by the task manager leaves no temporary file behind
      // either; the file is kept only once it is complete.
      set_delete_on_close(file, true);
      state->file = file;
      state->temporary = candidate;
      state_ = std::move(state);
      return true;
    }
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = "cr\xE9" "ation impossible dans " + shown_name(utf8_from_wide(directory)) +
              ": " + reason(code);
      return false;
    }
  }
  error = "cr\xE9" "ation impossible dans " + shown_name(utf8_from_wide(directory)) +
          ": aucun nom de fichier temporaire libre";
  return false;
}

bool TargetFile::open_standard_output(std::string& error) {
  discard();
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE own = INVALID_HANDLE_VALUE;
  if (output == nullptr || output == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    error = "sortie standard inutilisable: " + reason(GetLastError());
    return false;
  }
  state_ = std::make_unique<State>();
  state_->file = own;
  state_->stream = true;
  state_->durable = GetFileType(own) == FILE_TYPE_DISK;
  return true;
}

bool TargetFile::write(const char* bytes, std::size_t length, std::string& error) {
  if (!is_open()) {
    error = write_error(ERROR_INVALID_HANDLE);
    return false;
  }
  // WriteFile takes a 32-bit count: large buffers go in pieces.
  constexpr std::size_t largest_piece = std::size_t{1} << 30;
  while (length > 0) {
    DWORD piece = static_cast<DWORD>(length < largest_piece ? length : largest_piece);
    DWORD written = 0;
    if (!WriteFile(state_->file, bytes, piece, &written, nullptr)) {
      error = write_error(GetLastError());
      return false;
    }
    if (written == 0) {
      error = write_error(ERROR_DISK_FULL);
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

bool TargetFile::finish(std::string& error) {
  if (!is_open()) return false;
  if (state_->durable && !FlushFileBuffers(state_->file)) {
    error = write_error(GetLastError());
    return false;
  }
  return true;
}

bool TargetFile::put_in_place(std::string& error) {
  if (!is_open()) return false;
  State& state = *state_;
  if (state.stream) {
    HANDLE file = state.file;
    state.file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) {
      error = write_error(GetLastError());
      return false;
    }
    return true;
  }
  if (!set_delete_on_close(state.file, false)) {
    error = write_error(GetLastError());
    return false;
  }
  HANDLE file = state.file;
  state.file = INVALID_HANDLE_VALUE;
  bool closed = CloseHandle(file) != 0;
  DWORD code = GetLastError();
  if (closed && MoveFileExW(state.temporary.c_str(), state.target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    state_.reset();
    return true;
  }
  if (closed) {
    code = GetLastError();
    error = "remplacement de " + state.shown_target + " impossible: " + reason(code);
  } else {
    error = write_error(code);
  }
  // Closed without delete on close: remove it by its name.
  DeleteFileW(state.temporary.c_str());
  state_.reset();
  return false;
}

void TargetFile::discard() { state_.reset(); }

bool TargetFile::is_open() const { return state_ && state_->file != INVALID_HANDLE_VALUE; }

bool TargetFile::writes_in_place() const { return state_ && state_->stream; }

// Windows has no unnamed files; delete on close does their work.
void use_unnamed_temporaries(bool) {}

}  // namespace platform
