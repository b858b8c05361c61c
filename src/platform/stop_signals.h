#pragma once

// Requests to stop from outside: Ctrl-C, a terminal hang-up, a polite kill.
// The handlers only record the request; the program acts on it on its main
// thread, where it can clean up.
namespace platform {

void install_stop_signals();
// The number of the first stop signal received, or 0.
int stop_signal();
// From now on a terminal hang-up (a closed window, a dropped SSH session)
// no longer stops the program: a print goes on without its screen.
void keep_running_on_hang_up();
// Ends the process the way the signal would have, once cleanup is done.
[[noreturn]] void reraise_stop_signal();

}  // namespace platform
