#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

// What the tests of the built program share: how to start it, with which
// values, how to check what it wrote, how to hold it mid-run.
namespace e2e_support {

// The built program quoted for the shell, and the values of the known file
// as shell words. Not for initialising other namespace-scope objects: their
// order between files is not set.
extern const std::string program;
extern const std::string usual;
const std::vector<std::string>& usual_arguments();

// |arguments| after the program's path, for test_process::run_child.
std::vector<std::string> with_program(std::vector<std::string> arguments);

// The SHA-256 of a file's bytes, and of bytes, in hexadecimal.
std::string digest_of(const std::string& path);
std::string digest_of_bytes(const std::string& bytes);

bool contains(const std::string& text, const std::string& part);

// Sends |signal_name| (TERM, INT...) to process |pid| and returns once the
// process has taken it: a test that acts next knows the signal came first.
void signal_and_wait_until_taken(const std::string& pid, const std::string& signal_name);

// True once signal |signal_number| waits for process |pid| to take it, as
// a frozen process keeps it until it goes on; false if it never came.
bool wait_until_pending(const std::string& pid, int signal_number);

// A run caught mid-way, however fast the machine. Once process |pid| has
// the temporary file of its run beside |target|, it is frozen (SIGSTOP).
// If the temporary is still there and |target| still holds |before| (is
// absent when nullopt), |act| runs on the frozen process and true comes
// back; false when the run had ended first, and that attempt proves
// nothing. The process goes on (SIGCONT) either way: a stop signal sent
// while it was frozen is taken then.
bool act_on_the_frozen_run(const std::string& pid, const std::string& target,
                           const std::optional<std::string>& before,
                           const std::function<void()>& act);

// Calls |attempt|, each time with a run of its own, until it returns true,
// a few times at most: then a failure says that the run always ended before
// it could be frozen. After an attempt that failed there is no other:
// another run would not mend it.
void until_caught_mid_run(const std::function<bool()>& attempt);

// A named pipe at |fifo| (created here) with a reader that opens it and
// then reads nothing until released: the program writing into it blocks
// once the pipe is full, so its run is under way and cannot end until the
// test lets it. The reader, if still there, is ended by its id when the
// object goes.
class HeldReader {
 public:
  explicit HeldReader(const std::string& fifo);
  ~HeldReader();
  HeldReader(const HeldReader&) = delete;
  HeldReader& operator=(const HeldReader&) = delete;

  bool started() const { return started_; }
  // Waits until a writer has opened the pipe; false if none did in time.
  bool wait_for_writer();
  // The reader takes every byte from now on, until the writer closes.
  void release();
  // Once the writer has closed: the bytes that came through.
  std::string received();

 private:
  test_support::TempDir scratch_;
  bool started_ = false;
  bool released_ = false;
};

}  // namespace e2e_support
