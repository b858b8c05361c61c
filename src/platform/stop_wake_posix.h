#pragma once

// The read end of a pipe that every stop request writes a byte to, so that
// a wait on a device with poll ends on Ctrl-C without polling the request
// itself; -1 before the stop signals are installed.
namespace platform {

int stop_wake_descriptor();
// Empties the pipe once its bytes have been seen; the request itself stays.
void drain_stop_wake();

}  // namespace platform
