#include "platform/stop_signals.h"
#include "platform/stop_signals_win32.h"

#include <atomic>
#include <csignal>

namespace platform {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

int signal_for(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return SIGINT;
    case CTRL_BREAK_EVENT:
      return SIGBREAK;
    default:  // the window closed, the user logged off, the system shuts down
      return SIGTERM;
  }
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI record_stop(DWORD event) {
  int none = 0;
  received.compare_exchange_strong(none, signal_for(event));
  SetEvent(stop_request_event());
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // For the others the system ends the process as soon as this returns:
  // give the main thread the few seconds it is allowed to remove the
  // temporary file and exit by itself.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

HANDLE stop_request_event() {
  // Manual reset: every wait that starts after the request ends at once.
  static const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

void install_stop_signals() {
  stop_request_event();  // made here, not first inside the handler
  SetConsoleCtrlHandler(record_stop, TRUE);
}

// A closed console window ends the process within seconds whatever we do.
void keep_running_on_hang_up() {}

int stop_signal() { return received.load(std::memory_order_relaxed); }

void reraise_stop_signal() {
  // The status a console program ends with when Ctrl-C ends it.
  ExitProcess(stop_signal() == 0 ? 1u : static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace platform
