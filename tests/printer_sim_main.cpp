// printer-sim: the printer simulator on a pseudo-terminal of its own, for
// tests and the benchmark that print through a real port.
//
//   printer-sim [options]
//
// Prints the path of the terminal's device (/dev/pts/N) on the first line
// of standard output, then answers whoever opens it as a printer's firmware
// does. Opening the port restarts the board (unless --no-reset). It ends
// when the program that opened the port closes it (with --stay it waits for
// the next one), on SIGTERM or SIGINT, or after --disconnect-at; exit 0,
// 2 on a bad option.
//
//   --executed FILE        each command the printer executes, one a line
//   --line-ms N            what an ordinary command takes (default 0)
//   --heating-ms N         how long M109/M190 wait (default 4000)
//   --reset-ms N           how long the board takes to restart (default 800)
//   --no-reset             a board that does not restart on open
//   --no-emergency-parser  M108 is read only once a heating wait is over
//   --idle-wait            "wait" every second while idle
//   --advanced-ok          "ok N<n> P<planner free> B<buffer free>"
//   --receive-buffer N     bytes the board buffers (default 128)
//   --planner N            moves the planner holds, each run for its
//                          distance over its feed (default 0: none)
//   --motor-idle-ms N      idle motors go off after N ms (default: never)
//   --never-answer         a device that is not a printer
//   --stay                 serve one opening after another
//   --FAULT LINE           at the first arrival of line number LINE:
//       --corrupt-at       a byte of the line is damaged
//       --resend-back-at   rejected, the next 3 requests lost
//       --lost-ok-at       executed, no ok
//       --resend-burst-at  rejected with 5 requests at once
//       --garbage-at       corrupted replies around its ok
//       --reset-at         the board restarts
//       --fatal-at         thermal runaway, the firmware halts
//       --disconnect-at    the port goes away
//       --silent-at        from then on nothing is answered
//       --long-move-at     the line takes --long-move-ms (default 120000)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "printer_simulator.h"

namespace {

volatile sig_atomic_t stop_requested = 0;

void on_stop(int) { stop_requested = 1; }

bool read_number(const char* text, std::uint64_t& value) {
  const char* end = text + std::strlen(text);
  const auto parsed = std::from_chars(text, end, value);
  return parsed.ec == std::errc{} && parsed.ptr == end;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::uint64_t now_ms(std::chrono::steady_clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
}

}  // namespace

int main(int argc, char** argv) {
  test_support::SimulatorSettings settings;
  settings.faults.long_line_ms = 120000;
  const char* executed_path = nullptr;
  bool stay = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    std::uint64_t value = 0;
    const bool has_value = i + 1 < argc && read_number(argv[i + 1], value);
    auto take = [&](std::uint64_t& into) {
      if (!has_value) return false;
      into = value;
      ++i;
      return true;
    };
    std::uint64_t size = 0;
    bool ok = true;
    if (option == "--executed" && i + 1 < argc) {
      executed_path = argv[++i];
    } else if (option == "--line-ms") {
      ok = take(settings.line_ms);
    } else if (option == "--heating-ms") {
      ok = take(settings.heating_ms);
    } else if (option == "--reset-ms") {
      ok = take(settings.reset_ms);
    } else if (option == "--receive-buffer") {
      ok = take(size) && size > 0;
      settings.receive_buffer = size;
    } else if (option == "--no-reset") {
      settings.resets_on_open = false;
    } else if (option == "--no-emergency-parser") {
      settings.emergency_parser = false;
    } else if (option == "--idle-wait") {
      settings.idle_wait = true;
    } else if (option == "--advanced-ok") {
      settings.advanced_ok = true;
    } else if (option == "--planner") {
      std::uint64_t moves = 0;
      ok = take(moves);
      settings.planner_moves = moves;
    } else if (option == "--motor-idle-ms") {
      ok = take(settings.motor_idle_ms);
    } else if (option == "--never-answer") {
      settings.faults.never_answer = true;
    } else if (option == "--stay") {
      stay = true;
    } else if (option == "--corrupt-at") {
      ok = take(settings.faults.corrupt_line);
    } else if (option == "--resend-back-at") {
      ok = take(settings.faults.resend_back_line);
    } else if (option == "--lost-ok-at") {
      ok = take(settings.faults.lost_ok_line);
    } else if (option == "--resend-burst-at") {
      ok = take(settings.faults.resend_burst_line);
    } else if (option == "--garbage-at") {
      ok = take(settings.faults.garbage_reply_line);
    } else if (option == "--reset-at") {
      ok = take(settings.faults.reset_line);
    } else if (option == "--fatal-at") {
      ok = take(settings.faults.fatal_line);
    } else if (option == "--disconnect-at") {
      ok = take(settings.faults.disconnect_line);
    } else if (option == "--silent-at") {
      ok = take(settings.faults.silent_line);
    } else if (option == "--long-move-at") {
      ok = take(settings.faults.long_line);
    } else if (option == "--long-move-ms") {
      ok = take(settings.faults.long_line_ms);
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "printer-sim: bad option %s (usage at the top of printer_sim_main.cpp)\n",
                   argv[i]);
      return 2;
    }
  }

  std::FILE* executed = nullptr;
  if (executed_path != nullptr) {
    executed = std::fopen(executed_path, "w");
    if (executed == nullptr) {
      std::perror(executed_path);
      return 1;
    }
  }
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("printer-sim: posix_openpt");
    return 1;
  }
  const char* slave_path = ::ptsname(master);
  // Raw from the start: an echo would send the board's banner back to it.
  const int slave = ::open(slave_path, O_RDWR | O_NOCTTY);
  termios raw{};
  if (slave < 0 || ::tcgetattr(slave, &raw) != 0) {
    std::perror("printer-sim: slave");
    return 1;
  }
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  ::close(slave);

  struct sigaction action {};
  action.sa_handler = on_stop;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::printf("%s\n", slave_path);
  std::fflush(stdout);

  const auto start = std::chrono::steady_clock::now();
  test_support::PrinterSimulator printer(settings);
  bool host_present = false;
  char buffer[4096];
  while (!stop_requested) {
    pollfd watch{master, POLLIN, 0};
    const std::uint64_t now = now_ms(start);
    const std::uint64_t next = printer.next_event_ms();
    int timeout = 1000;
    if (host_present && next != test_support::PrinterSimulator::never)
      timeout = next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 1000));
    const int ready = ::poll(&watch, 1, host_present ? timeout : 10);
    if (ready < 0 && errno != EINTR) break;
    // With nobody holding the terminal open, the master side hangs up.
    const bool hung_up = ready > 0 && (watch.revents & POLLHUP) != 0 &&
                         (watch.revents & POLLIN) == 0;
    if (hung_up) {
      if (host_present && !stay) break;
      host_present = false;
      ::poll(nullptr, 0, 10);
      continue;
    }
    if (!host_present) {
      if (ready == 0 || (ready > 0 && (watch.revents & POLLHUP) == 0)) {
        host_present = true;
        printer.open(now_ms(start));
      } else {
        continue;
      }
    }
    if (ready > 0 && (watch.revents & POLLIN) != 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        printer.receive(std::string_view(buffer, static_cast<std::size_t>(n)), now_ms(start));
      } else if (n < 0 && errno == EIO) {
        if (!stay) break;
        host_present = false;
        continue;
      }
    }
    printer.advance_to(now_ms(start));
    if (executed != nullptr) {
      for (const std::string& command : printer.take_executed()) {
        std::fwrite(command.data(), 1, command.size(), executed);
        std::fputc('\n', executed);
      }
      if (ready == 0) std::fflush(executed);
    }
    if (printer.disconnected()) break;
    const std::string out = printer.take_output();
    if (!out.empty() && !write_all(master, out)) break;
  }
  if (executed != nullptr) {
    for (const std::string& command : printer.take_executed()) {
      std::fwrite(command.data(), 1, command.size(), executed);
      std::fputc('\n', executed);
    }
    std::fclose(executed);
  }
  ::close(master);
  return 0;
}
