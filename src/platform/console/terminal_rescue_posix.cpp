#include "platform/console/terminal_rescue_posix.h"

#include <csignal>
#include <cstddef>
#include <iterator>

#include <termios.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace platform {

namespace {

bool capability_present(const char* value) {
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

// A signal handler can only write and set modes: the bytes are made
// beforehand.
struct Rescue {
  int fd = -1;
  termios modes{};
  char bytes[512] = {};
  std::size_t length = 0;
};
Rescue rescue;
volatile std::sig_atomic_t armed = 0;

// Signals whose default ends the process, that can come from outside (or
// from an abort), and that are not stop requests. Faults of the program
// itself are left to their default and to the tools that catch them.
constexpr int deadly_signals[] = {SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGABRT};
struct sigaction before[std::size(deadly_signals)];
bool caught[std::size(deadly_signals)] = {};

extern "C" void give_terminal_back_and_die(int signal_number) {
  if (armed) {
    armed = 0;
    ssize_t written = ::write(rescue.fd, rescue.bytes, rescue.length);
    (void)written;
    tcsetattr(rescue.fd, TCSANOW, &rescue.modes);
  }
  // The handler was reset on entry and the signal is not held back: this
  // ends the process as the signal would have.
  raise(signal_number);
}

extern "C" int add_to_rescue(int c) {
  if (rescue.length < sizeof rescue.bytes) rescue.bytes[rescue.length++] = static_cast<char>(c);
  return c;
}

}  // namespace

TerminalFitness terminal_fitness(int fd) {
  int found = 0;
  if (setupterm(nullptr, fd, &found) != OK) return TerminalFitness::unknown;
  const bool addressable = capability_present(tigetstr("cup"));
  del_curterm(cur_term);
  return addressable ? TerminalFitness::usable : TerminalFitness::cannot_place_cursor;
}

void save_terminal_modes(int fd) {
  rescue.fd = fd;
  tcgetattr(fd, &rescue.modes);
}

void arm_terminal_rescue() {
  rescue.length = 0;
  // What the end of the form sends: attributes off, the cursor shown, the
  // keypad in its normal mode, the shell's screen back.
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* value = tigetstr(name);
    if (capability_present(value)) tputs(value, 1, add_to_rescue);
  }
  armed = 1;
  struct sigaction action {};
  action.sa_handler = give_terminal_back_and_die;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (std::size_t i = 0; i < std::size(deadly_signals); ++i) {
    sigaction(deadly_signals[i], nullptr, &before[i]);
    // Ignored by the parent, or caught by someone else: left as it is.
    caught[i] = (before[i].sa_flags & SA_SIGINFO) == 0 && before[i].sa_handler == SIG_DFL;
    if (caught[i]) sigaction(deadly_signals[i], &action, nullptr);
  }
}

void disarm_terminal_rescue() {
  armed = 0;
  for (std::size_t i = 0; i < std::size(deadly_signals); ++i)
    if (caught[i]) sigaction(deadly_signals[i], &before[i], nullptr);
}

}  // namespace platform
