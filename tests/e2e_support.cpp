#include "e2e_support.h"

#include <chrono>
#include <thread>

#include "sha256.h"

namespace e2e_support {

using test_support::file_exists;
using test_support::read_file;
using test_support::run_shell;
using test_support::shell_quote;

namespace {

// Instrumented builds run many times slower than the optimised one.
constexpr auto wait_limit = std::chrono::seconds(60);

bool wait_for_file(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + wait_limit;
  while (!file_exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

const std::string program = shell_quote(VISOR_GCODE_EXE);

const std::string usual = " --calibration 0 --temperature 200 --speed 230";

const std::vector<std::string>& usual_arguments() {
  static const std::vector<std::string> arguments = {"--calibration", "0", "--temperature",
                                                     "200", "--speed", "230"};
  return arguments;
}

std::vector<std::string> with_program(std::vector<std::string> arguments) {
  // Built in place, not inserted: GCC 12 warns falsely of a copy past the
  // inserted string's bounds.
  std::vector<std::string> command;
  command.reserve(arguments.size() + 1);
  command.emplace_back(VISOR_GCODE_EXE);
  for (std::string& argument : arguments) command.push_back(std::move(argument));
  return command;
}

std::string digest_of(const std::string& path) { return digest_of_bytes(read_file(path)); }

std::string digest_of_bytes(const std::string& bytes) {
  test_support::Sha256 digest;
  digest.update(bytes.data(), bytes.size());
  return digest.hex_digest();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void signal_and_wait_until_taken(const std::string& pid, const std::string& signal_name) {
  // Pending for the whole process until a thread takes it (ShdPnd's bit
  // n-1); a process gone has nothing pending.
  run_shell("/", "n=1; while [ $n -lt 65 ] && [ \"$(kill -l $n 2>/dev/null)\" != " +
                     signal_name + " ]; do n=$((n + 1)); done\n"
                     "kill -" + signal_name + " " + pid + " || exit\n"
                     "i=0; while [ $i -lt 6000 ] &&"
                     " s=$(sed -n 's/^ShdPnd:[[:space:]]*//p' /proc/" + pid +
                     "/status 2>/dev/null) && [ -n \"$s\" ] &&"
                     " [ $(( (0x$s >> (n - 1)) & 1 )) = 1 ]; do sleep 0.01; i=$((i + 1)); done");
}

HeldReader::HeldReader(const std::string& fifo) {
  // The reader's own files sit apart, out of the directory under test.
  started_ = run_shell(scratch_.path(),
                       "mkfifo " + shell_quote(fifo) + " release && (exec 3<" +
                           shell_quote(fifo) + "; : >opened; read -r line <release;"
                           " cat <&3 >received; : >done) >/dev/null 2>&1 & echo $! >pid") == 0;
}

HeldReader::~HeldReader() {
  if (!started_) return;
  if (!file_exists(scratch_.file("done")))
    run_shell(scratch_.path(), "kill $(cat pid) 2>/dev/null");
}

bool HeldReader::wait_for_writer() { return started_ && wait_for_file(scratch_.file("opened")); }

void HeldReader::release() {
  // A reader still waiting for its writer would never open the release.
  if (!started_ || released_ || !file_exists(scratch_.file("opened"))) return;
  released_ = true;
  // Opening the pipe for writing waits for the reader to open it.
  run_shell(scratch_.path(), "echo >release");
}

std::string HeldReader::received() {
  release();
  if (!released_ || !wait_for_file(scratch_.file("done"))) return {};
  return read_file(scratch_.file("received"));
}

}  // namespace e2e_support
