#include "platform/stop_signals.h"
#include "platform/stop_wake_posix.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);
int wake_pipe[2] = {-1, -1};

extern "C" void record_stop(int signal_number) {
  int none = 0;
  received.compare_exchange_strong(none, signal_number);
  // After the request is recorded, so that whoever wakes up sees it.
  if (wake_pipe[1] >= 0) {
    int saved = errno;
    char byte = 0;
    (void)!write(wake_pipe[1], &byte, 1);
    errno = saved;
  }
}

}  // namespace

void install_stop_signals() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = record_stop;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for input wakes up and sees the request.
  action.sa_flags = 0;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    // One that the parent ignores stays ignored: nohup, or a background
    // job of a script, which the user's Ctrl-C is not meant for.
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    if (previous.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
  }
  // A file-size limit then fails the write, which is reported, instead of
  // killing the process with the temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);
  // Likewise a reader that went away: a message that cannot be written is
  // a failed write, not a death after the file is in place.
  signal(SIGPIPE, SIG_IGN);
}

int stop_wake_descriptor() { return wake_pipe[0]; }

void drain_stop_wake() {
  char bytes[64];
  if (wake_pipe[0] >= 0)
    while (read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void keep_running_on_hang_up() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
}

int stop_signal() { return received.load(std::memory_order_relaxed); }

void reraise_stop_signal() {
  int signal_number = stop_signal();
  if (signal_number == 0) std::_Exit(1);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace platform
