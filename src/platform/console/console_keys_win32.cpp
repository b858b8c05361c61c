/*
 * Drains the console's waiting keys and reduces them to one.
 */
#include "platform/console/console_keys.h"

#include <conio.h>
#include <windows.h>

namespace platform {

bool console_keys_readable() {
  DWORD mode = 0;
  // The call fails for a file or pipe, so redirected input counts as unreadable.
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

char take_console_key() {
  if (!console_keys_readable()) return 0;
  char first = 0;
  while (_kbhit()) {
    int key = _getch();
    if (key == 0 || key == 0xE0) {  // a function key: its second code
      (void)_getch();
      continue;
    }
    char c = key == '\r' ? '\n' : static_cast<char>(key);
    // Enter yields to a later key: Enter then p gives 'p'.
    if (first == 0 || (first == '\n' && c != '\n')) first = c;
  }
  return first;
}

}  // namespace platform
