#include "platform/file_system.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace platform {

namespace {

HANDLE as_handle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The system's text for |code|, without its closing full stop and newline.
std::string reason(DWORD code) {
  char text[256];
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "erreur " + std::to_string(code);
  return std::string(text, length);
}

std::size_t last_separator(const std::string& path) {
  return path.find_last_of("/\\");
}

std::string directory_of(const std::string& path) {
  auto separator = last_separator(path);
  if (separator == std::string::npos) {
    // "C:name" lies in the current directory of drive C.
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return ".";
  }
  // Keep the separator of a root ("\\name", "C:\\name").
  if (separator == 0 || (separator == 2 && path[1] == ':')) {
    return path.substr(0, separator + 1);
  }
  return path.substr(0, separator);
}

std::string name_of(const std::string& path) {
  auto separator = last_separator(path);
  if (separator == std::string::npos) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(2);
    return path;
  }
  return path.substr(separator + 1);
}

std::string join(const std::string& directory, const std::string& name) {
  char last = directory.back();
  if (last == '/' || last == '\\' || last == ':') return directory + name;
  return directory + "\\" + name;
}

bool is_directory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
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

}  // namespace

FileHandle create_temporary_beside(const std::string& target,
                                   std::string& temp_path, std::string& error) {
  if (is_directory(target)) {
    error = target + " est un r\xE9pertoire";
    return invalid_file;
  }
  const std::string directory = directory_of(target);
  // The process id and a counter make the name unique between runs and
  // within one; CREATE_NEW still refuses a file that happens to be there.
  std::string hidden_name = ".";
  hidden_name += name_of(target);
  hidden_name += '.';
  hidden_name += std::to_string(GetCurrentProcessId());
  const std::string stem = join(directory, hidden_name);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        stem + "-" + std::to_string(temporary_counter.fetch_add(1)) + ".tmp";
    // No sharing: nobody opens the file while it is being written.
    HANDLE file = CreateFileA(candidate.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      // A run ended by the task manager leaves no temporary file behind
      // either; the file is kept only once it is complete.
      set_delete_on_close(file, true);
      temp_path = candidate;
      return reinterpret_cast<FileHandle>(file);
    }
    DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      error = "cr\xE9" "ation impossible dans " + directory + ": " + reason(code);
      return invalid_file;
    }
  }
  error = "cr\xE9" "ation impossible dans " + directory +
          ": aucun nom de fichier temporaire libre";
  return invalid_file;
}

bool write_all(FileHandle file, const char* bytes, std::size_t length,
               std::string& error) {
  // WriteFile takes a 32-bit count: large buffers go in pieces.
  constexpr std::size_t largest_piece = std::size_t{1} << 30;
  while (length > 0) {
    DWORD piece = static_cast<DWORD>(length < largest_piece ? length : largest_piece);
    DWORD written = 0;
    if (!WriteFile(as_handle(file), bytes, piece, &written, nullptr)) {
      error = "\xE9" "criture impossible: " + reason(GetLastError());
      return false;
    }
    if (written == 0) {
      error = "\xE9" "criture impossible: " + reason(ERROR_DISK_FULL);
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

bool sync_and_close(FileHandle file, std::string& error) {
  bool ok = true;
  if (!FlushFileBuffers(as_handle(file))) {
    error = "\xE9" "criture impossible: " + reason(GetLastError());
    ok = false;
  }
  if (ok && !set_delete_on_close(as_handle(file), false)) {
    error = "\xE9" "criture impossible: " + reason(GetLastError());
    ok = false;
  }
  if (!CloseHandle(as_handle(file)) && ok) {
    error = "\xE9" "criture impossible: " + reason(GetLastError());
    ok = false;
  }
  return ok;
}

void close_quietly(FileHandle file) { CloseHandle(as_handle(file)); }

bool replace_file(const std::string& source, const std::string& target,
                  std::string& error) {
  if (!MoveFileExA(source.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = "remplacement de " + target + " impossible: " + reason(GetLastError());
    return false;
  }
  return true;
}

void remove_file(const std::string& path) { DeleteFileA(path.c_str()); }

}  // namespace platform
