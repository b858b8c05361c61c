/*
 * Runs a child through CreateProcessW and measures it through its process handle. The argument
 * list is first joined into one quoted command line, since Windows passes arguments as a single
 * string. Redirection works by inheritance: files are opened with inheritable handles, named in
 * the startup information, and closed here once the child has been created. The results are read
 * after the wait and before the process handle is closed.
 */
#include "process/child_process.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>

#include "platform/wide_text_win32.h"

namespace test_process {

namespace {

// One argument as the C runtime's command-line parser reads it back:
// backslashes are literal except before a quote.
void append_quoted(std::string& line, const std::string& argument) {
  // An empty argument needs quotes too: without them it would vanish and the later arguments would
  // move up by one.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Before a quote, the pending backslashes are doubled and one more escapes the quote itself:
    // a\"b is written a\\\"b. Before any other character they go out as they were counted.
    if (c == '"') line.append(backslashes * 2 + 1, '\\');
    else line.append(backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  // The closing quote follows these, so they are doubled to keep it from being escaped: "my dir\"
  // is written "my dir\\".
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

ChildRun run_child(const std::vector<std::string>& argv, const std::string& output_path,
                   const std::string& error_path) {
  ChildRun run;
  if (argv.empty()) return run;
  std::string command_line;
  for (const std::string& argument : argv) {
    if (!command_line.empty()) command_line += ' ';
    append_quoted(command_line, argument);
  }

  // TRUE marks the handles opened with this as inheritable, which the child needs in order to use
  // them.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE null_input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr);
  if (null_input == INVALID_HANDLE_VALUE) return run;
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE output_file = INVALID_HANDLE_VALUE;
  if (!output_path.empty()) {
    output_file = CreateFileA(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // From here on each early return closes the files opened so far; the handles from GetStdHandle
    // belong to the process and are left open.
    if (output_file == INVALID_HANDLE_VALUE) {
      CloseHandle(null_input);
      return run;
    }
    output = output_file;
  }
  HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE error_file = INVALID_HANDLE_VALUE;
  if (!error_path.empty()) {
    error_file = CreateFileA(error_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (error_file == INVALID_HANDLE_VALUE) {
      CloseHandle(null_input);
      if (output_file != INVALID_HANDLE_VALUE) CloseHandle(output_file);
      return run;
    }
    error_output = error_file;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input;
  startup.hStdOutput = output;
  startup.hStdError = error_output;
  PROCESS_INFORMATION process{};

  auto start = std::chrono::steady_clock::now();
  // The arguments are UTF-8: the wide call keeps any name as it is.
  std::wstring wide_line = platform::wide_from_utf8(command_line);
  // CreateProcessW may write into the command line, so it gets a mutable buffer. The first TRUE
  // turns handle inheritance on.
  BOOL created = CreateProcessW(platform::wide_from_utf8(argv[0]).c_str(), wide_line.data(), nullptr,
                                nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // The child holds its own inherited copies by now, so these are closed whether or not it was
  // created.
  CloseHandle(null_input);
  if (output_file != INVALID_HANDLE_VALUE) CloseHandle(output_file);
  if (error_file != INVALID_HANDLE_VALUE) CloseHandle(error_file);
  if (!created) return run;
  run.started = true;
  CloseHandle(process.hThread);

  WaitForSingleObject(process.hProcess, INFINITE);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  DWORD exit_code = 1;
  // The code is unsigned 32-bit, so a crash status such as 0xC0000005 shows up as a negative
  // number.
  if (GetExitCodeProcess(process.hProcess, &exit_code)) run.exit_code = static_cast<int>(exit_code);
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters))
    run.peak_resident_kib = static_cast<long>(counters.PeakWorkingSetSize / 1024);
  CloseHandle(process.hProcess);
  return run;
}

std::string own_executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer's size means the path was cut off: the buffer doubles, 260 to
    // 520 and so on, until the path fits.
    if (length < path.size()) {
      path.resize(length);
      return platform::utf8_from_wide(path);
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace test_process
