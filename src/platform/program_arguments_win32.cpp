#include "platform/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/wide_text_win32.h"

namespace platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // The C runtime's arguments, in the ANSI code page, only as a last resort.
  if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace platform
