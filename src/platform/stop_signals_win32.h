#pragma once

#include <windows.h>

namespace platform {

// Set, and never reset, once a stop request has come in: waits for input
// include it so that Ctrl-C, Ctrl-Break or closing the window end them.
HANDLE stop_request_event();

}  // namespace platform
