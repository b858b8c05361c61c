#pragma once

// Keys typed on the command line's own terminal while the program prints,
// without a screen of its own: the terminal stays as the shell left it, so
// on Linux a key reaches the program with Enter.
namespace platform {

// True when standard input is a terminal that this process may read now
// (in the foreground: a background job that read it would be stopped).
bool console_keys_readable();
// The keys typed since the last call, without waiting: the first key of
// what came ('\n' for Enter alone), or 0 for none.
char take_console_key();

}  // namespace platform
