/*
 * Drains standard input without blocking and reduces what came to one key.
 */
#include "platform/console/console_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

bool console_keys_readable() { return isatty(0) && tcgetpgrp(0) == getpgrp(); }

char take_console_key() {
  if (!console_keys_readable()) return 0;
  char first = 0;
  for (;;) {
    pollfd input{0, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0 || !(input.revents & POLLIN)) break;
    char bytes[64];
    ssize_t got = read(0, bytes, sizeof bytes);
    // At end of input poll still reports ready, so an empty read has to end the loop.
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i)
      if (first == 0 || (first == '\n' && bytes[i] != '\n')) first = bytes[i];
  }
  return first;
}

}  // namespace platform
