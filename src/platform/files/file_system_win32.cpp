#include "platform/files/file_system.h"

#include <windows.h>
#include <aclapi.h>

#include <string>

#include "platform/files/reserved_device.h"
#include "platform/files/temporary_name.h"
#include "platform/system_error_text.h"
#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// The system's text for |code|, in the user's language.
std::string reason(DWORD code) { return system_error_text(static_cast<int>(code)); }

TargetFailure failed(TargetStep step, const std::string& name, DWORD code) {
  return {step, TargetKind::absent, name, reason(code)};
}

// A refusal of the system's rules that no call has made yet.
TargetFailure refused(TargetStep step, const std::string& name) {
  return {step, TargetKind::absent, name, {}};
}

TargetFailure write_failure(DWORD code) { return failed(TargetStep::write, {}, code); }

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
std::wstring temporary_name_for(const std::wstring& name) {
  constexpr std::size_t name_max = 255;
  const std::size_t extra = temporary_name::added_length;
  std::size_t stem = name.size();
  if (stem + extra > name_max) {
    stem = name_max > extra ? name_max - extra : 0;
    if (stem > 0 && name[stem] >= 0xDC00 && name[stem] <= 0xDFFF) --stem;
  }
  return L"." + name.substr(0, stem) + L"." + wide_from_utf8(temporary_name::program_part) +
         wide_from_utf8(temporary_name::random_part()) + wide_from_utf8(temporary_name::suffix);
}

// Gives |temporary| the access rights of |target|, so that the file that
// takes its place keeps them: a renamed file keeps its own security
// descriptor, and a new one gets what the directory hands down.
DWORD take_access_rights(const std::wstring& target, HANDLE temporary) {
  HANDLE previous = CreateFileW(target.c_str(), READ_CONTROL,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (previous == INVALID_HANDLE_VALUE) return GetLastError();
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD code = GetSecurityInfo(previous, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                               nullptr, &dacl, nullptr, &descriptor);
  CloseHandle(previous);
  if (code != ERROR_SUCCESS) return code;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  // A DACL that does not inherit stays so; one that does inherits the same
  // entries, from the same directory.
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION |
                              ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
  code = SetSecurityInfo(temporary, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
  LocalFree(descriptor);
  return code;
}

}  // namespace

struct TargetFile::State {
  HANDLE file = INVALID_HANDLE_VALUE;
  bool stream = false;
  bool durable = true;
  std::string device;  // "NUL", "LPT1": the reserved name written to
  std::wstring temporary;
  std::wstring target;
  std::string target_path;  // as given, UTF-8
  bool replaces = false;
  std::uint64_t delivered = 0;

  ~State() {
    // The temporary file goes with its handle (delete on close).
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }

  bool open_device(const std::string& name, TargetFailure& failure);
  bool open_existing(bool& replaces, TargetKind& kind, TargetFailure& failure);
  bool create_temporary(bool replaces, TargetFailure& failure);
};

// A device by its name: never a file, always fed in place.
bool TargetFile::State::open_device(const std::string& name, TargetFailure& failure) {
  std::wstring device_path = L"\\\\.\\" + wide_from_utf8(name);
  HANDLE opened = CreateFileW(device_path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // An empty write tells a device that takes no bytes (a printer port with
  // nothing behind it) before anything is generated, and sends nothing.
  DWORD written = 0;
  if (opened == INVALID_HANDLE_VALUE || !WriteFile(opened, "", 0, &written, nullptr)) {
    DWORD code = GetLastError();
    if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
    failure = failed(TargetStep::device_takes_nothing, name, code);
    return false;
  }
  file = opened;
  stream = true;
  durable = false;
  device = name;
  return true;
}

// Opening the target as a redirection would: the check that it may be
// written, and what tells a pipe, fed in place, from a file. True with no
// handle kept for a file, new or |replaces|d.
bool TargetFile::State::open_existing(bool& replaces, TargetKind& kind, TargetFailure& failure) {
  HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  replaces = existing != INVALID_HANDLE_VALUE;
  kind = replaces ? TargetKind::regular_file : TargetKind::absent;
  if (existing == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    if (code == ERROR_PATH_NOT_FOUND) {
      failure = refused(TargetStep::no_such_directory, utf8_from_wide(directory_of(target)));
      return false;
    }
    if (code != ERROR_FILE_NOT_FOUND) {
      failure = failed(TargetStep::open, target_path, code);
      return false;
    }
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    kind = TargetKind::pipe;
    file = existing;
    stream = true;
    durable = false;
  } else {
    CloseHandle(existing);
  }
  return true;
}

// The hidden temporary beside the target, removed by the system unless it
// is put in place.
bool TargetFile::State::create_temporary(bool replaces, TargetFailure& failure) {
  const std::wstring directory = directory_of(target);
  const std::string directory_path = utf8_from_wide(directory);
  const std::wstring name = name_of(target);
  if (name.empty()) {
    failure = is_directory(directory) ? refused(TargetStep::is_a_directory, target_path)
                                      : refused(TargetStep::no_such_directory, directory_path);
    return false;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = join(directory, temporary_name_for(name));
    // No sharing: nobody opens the file while it is being written.
    HANDLE created = CreateFileW(candidate.c_str(), GENERIC_WRITE | DELETE | WRITE_DAC, 0,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      // A run ended by the task manager leaves no temporary file behind
      // either; the file is kept only once it is complete.
      set_delete_on_close(created, true);
      file = created;
      temporary = candidate;
      if (replaces) {
        DWORD code = take_access_rights(target, created);
        if (code != ERROR_SUCCESS) {
          failure = failed(TargetStep::keep_rights, target_path, code);
          return false;
        }
      }
      return true;
    }
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      failure = failed(TargetStep::create, directory_path, code);
      return false;
    }
  }
  failure = refused(TargetStep::no_free_temporary_name, directory_path);
  return false;
}

TargetFile::TargetFile() = default;
TargetFile::~TargetFile() = default;

bool TargetFile::open(const std::string& path, TargetFailure& failure,
                      TargetKindAccepted accepted, const std::string&) {
  discard();
  failure = {};
  auto state = std::make_unique<State>();
  state->target = wide_from_utf8(path);
  state->target_path = path;
  // A device by its name, wherever the name stands; asked of the caller
  // before it is opened, as opening a serial port resets the printer.
  if (std::optional<ReservedDevice> device = reserved_device(path)) {
    TargetKind kind = device->serial ? TargetKind::serial_port : TargetKind::device;
    if (!accepted(kind)) {
      failure = {TargetStep::kind_refused, kind, device->name, {}};
      return false;
    }
    if (!state->open_device(device->name, failure)) {
      failure.kind = kind;
      return false;
    }
    state_ = std::move(state);
    return true;
  }
  if (is_directory(state->target)) {
    failure = {TargetStep::is_a_directory, TargetKind::directory, path, {}};
    return false;
  }
  bool replaces = false;
  TargetKind kind = TargetKind::absent;
  if (!state->open_existing(replaces, kind, failure)) return false;
  state->replaces = replaces && !state->stream;
  // A pipe is known only once opened: refused, it is closed unwritten.
  if (!accepted(kind)) {
    failure = {TargetStep::kind_refused, kind, path, {}};
    return false;
  }
  if (!state->stream && !state->create_temporary(replaces, failure)) {
    failure.kind = kind;
    return false;
  }
  state_ = std::move(state);
  return true;
}

bool TargetFile::open_standard_output(TargetFailure& failure) {
  discard();
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE own = INVALID_HANDLE_VALUE;
  if (output == nullptr || output == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &own, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    failure = failed(TargetStep::standard_output, {}, GetLastError());
    return false;
  }
  state_ = std::make_unique<State>();
  state_->file = own;
  state_->stream = true;
  state_->durable = GetFileType(own) == FILE_TYPE_DISK;
  return true;
}

bool TargetFile::write(const char* bytes, std::size_t length, TargetFailure& failure) {
  if (!is_open()) {
    failure = write_failure(ERROR_INVALID_HANDLE);
    return false;
  }
  // WriteFile takes a 32-bit count: large buffers go in pieces.
  constexpr std::size_t largest_piece = std::size_t{1} << 30;
  while (length > 0) {
    DWORD piece = static_cast<DWORD>(length < largest_piece ? length : largest_piece);
    DWORD written = 0;
    if (!WriteFile(state_->file, bytes, piece, &written, nullptr)) {
      failure = write_failure(GetLastError());
      return false;
    }
    if (written == 0) {
      failure = write_failure(ERROR_DISK_FULL);
      return false;
    }
    bytes += written;
    length -= written;
    state_->delivered += written;
  }
  return true;
}

bool TargetFile::finish(TargetFailure& failure) {
  if (!is_open()) return false;
  if (state_->durable && !FlushFileBuffers(state_->file)) {
    failure = write_failure(GetLastError());
    return false;
  }
  return true;
}

bool TargetFile::put_in_place(TargetFailure& failure) {
  if (!is_open()) return false;
  State& state = *state_;
  if (state.stream) {
    HANDLE file = state.file;
    state.file = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) {
      failure = write_failure(GetLastError());
      return false;
    }
    return true;
  }
  if (!set_delete_on_close(state.file, false)) {
    failure = write_failure(GetLastError());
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
    failure = failed(TargetStep::replace, state.target_path, code);
  } else {
    failure = write_failure(code);
  }
  // Closed without delete on close: remove it by its name.
  DeleteFileW(state.temporary.c_str());
  state_.reset();
  return false;
}

void TargetFile::discard() { state_.reset(); }

bool TargetFile::is_open() const { return state_ && state_->file != INVALID_HANDLE_VALUE; }

bool TargetFile::writes_in_place() const { return state_ && state_->stream; }

const std::string& TargetFile::device() const {
  static const std::string none;
  return state_ ? state_->device : none;
}

bool TargetFile::replaces() const { return state_ && state_->replaces; }

std::uint64_t TargetFile::bytes_delivered() const { return state_ ? state_->delivered : 0; }

// Windows has no unnamed files; delete on close does their work.
void use_unnamed_temporaries(bool) {}

}  // namespace platform
