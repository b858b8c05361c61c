#include "platform/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/console/screen_model.h"

namespace {

// The write calls this process made so far, as the system counts them.
bool write_calls(unsigned long long& count) {
  std::ifstream io("/proc/self/io");
  for (std::string word; io >> word;)
    if (word == "syscw:") return static_cast<bool>(io >> count);
  return false;
}

// A print goes on for hours after its window closed: the console it
// painted must then neither read nor paint the dead terminal (each write
// fails, and a screen that changes with every line would try them all).
TEST(TerminalConsole, AHungUpTerminalIsNeitherReadNorPainted) {
  unsigned long long ignored = 0;
  if (!write_calls(ignored)) GTEST_SKIP() << "the system counts no write calls (/proc/self/io)";
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_path = ptsname(master);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(master);
    ::close(ready[0]);
    int slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY);
    winsize size{24, 80, 0, 0};
    if (slave < 0 || ioctl(slave, TIOCSWINSZ, &size) != 0 || dup2(slave, 0) < 0 ||
        dup2(slave, 1) < 0)
      _exit(100);
    ::close(slave);
    setenv("TERM", "xterm", 1);
    platform::ScreenModel screen(40, 10);
    platform::ConsoleOpening opening = platform::open_terminal_console(screen, {{40, 10}, nullptr});
    if (!opening.console) _exit(101);
    opening.console->repaint();
    if (write(ready[1], "r", 1) != 1) _exit(102);
    // The window closes.
    pollfd hang_up{0, POLLIN, 0};
    if (poll(&hang_up, 1, 60000) != 1 || !(hang_up.revents & POLLHUP)) _exit(103);
    unsigned long long before = 0, after = 0;
    if (!write_calls(before)) _exit(104);
    std::vector<platform::KeyRecord> records;
    for (int line = 0; line < 50; ++line) {
      screen.set_cursor(0, 0);
      screen.write(line % 2 ? "G1 X1" : "G1 X2");
      opening.console->take_typed_records(records);
      opening.console->repaint();
    }
    if (!write_calls(after)) _exit(104);
    _exit(static_cast<int>(std::min<unsigned long long>(after - before, 99)));
  }
  ::close(ready[1]);
  char byte = 0;
  const bool painted = read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  // What the first paint sent, then the window closes.
  char drained[65536];
  fcntl(master, F_SETFL, O_NONBLOCK);
  while (read(master, drained, sizeof drained) > 0) {
  }
  ::close(master);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 101) GTEST_SKIP() << "no terminal description for xterm";
  ASSERT_TRUE(painted);
  ASSERT_LT(WEXITSTATUS(status), 100) << "the child could not set itself up";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "writes to the closed terminal";
}

}  // namespace
