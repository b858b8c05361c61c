#include "e2e_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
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

// The value of field |name| in /proc/|pid|/status; empty once it is gone.
std::string status_field(const std::string& pid, const std::string& name) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with(name + ":")) continue;
    std::size_t value = line.find_first_not_of(" \t", name.size() + 1);
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return {};
}

// There, and not yet a zombie waiting for its parent.
bool running(const std::string& pid) {
  std::string state = status_field(pid, "State");
  return !state.empty() && state[0] != 'Z' && state[0] != 'X';
}

// A group stop reaches each thread in its own time: until all have
// stopped, the files can still change.
bool every_thread_stopped(const std::string& pid) {
  namespace fs = std::filesystem;
  std::error_code error;
  bool any = false;
  for (fs::directory_iterator task("/proc/" + pid + "/task", error), end; !error && task != end;
       task.increment(error)) {
    std::string stat = read_file(task->path().string() + "/stat");
    // The state follows the name, which may hold any character.
    std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
    char state = stat[name_end + 2];
    if (state != 'T' && state != 't') return false;
    any = true;
  }
  return any;
}

bool wait_until_stopped(const std::string& pid) {
  auto deadline = std::chrono::steady_clock::now() + wait_limit;
  while (!every_thread_stopped(pid)) {
    if (!running(pid)) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "process " << pid << " never stopped";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A named temporary starts with a dot and the target's name; an unnamed
// one shows only among the process's open files, as a deleted #N of the
// target's directory.
bool has_temporary(const std::string& pid, const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path directory = fs::path(target).parent_path();
  if (directory.empty()) directory = ".";
  std::string prefix(1, '.');
  prefix += fs::path(target).filename().string();
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with(prefix)) return true;
  }
  const std::string unnamed = fs::canonical(directory, error).string() + "/#";
  for (fs::directory_iterator fd("/proc/" + pid + "/fd", error), end; !error && fd != end;
       fd.increment(error)) {
    std::error_code link_error;
    std::string file = fs::read_symlink(fd->path(), link_error).string();
    if (file.starts_with(unnamed) && file.ends_with(" (deleted)")) return true;
  }
  return false;
}

bool holds(const std::string& path, const std::optional<std::string>& bytes) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!bytes) return !fs::exists(fs::symlink_status(path, error));
  // The whole file, once the run has put it there, is not worth reading.
  return fs::file_size(path, error) == bytes->size() && !error && read_file(path) == *bytes;
}

int failures_so_far() {
  const testing::TestResult* result =
      testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    if (result->GetTestPartResult(i).failed()) ++failures;
  return failures;
}

// Enough for a loaded machine to let one run be caught.
constexpr int mid_run_attempts = 5;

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

bool wait_until_pending(const std::string& pid, int signal_number) {
  auto deadline = std::chrono::steady_clock::now() + wait_limit;
  for (;;) {
    // The process's own set, where a signal sent to it waits: bit n-1.
    std::string pending = status_field(pid, "ShdPnd");
    if (pending.empty()) return false;
    if ((std::stoull(pending, nullptr, 16) >> (signal_number - 1)) & 1) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool act_on_the_frozen_run(const std::string& pid, const std::string& target,
                           const std::optional<std::string>& before,
                           const std::function<void()>& act) {
  auto deadline = std::chrono::steady_clock::now() + wait_limit;
  while (!has_temporary(pid, target)) {
    if (!running(pid)) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the run never had its temporary file";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run_shell("/", "kill -STOP " + pid + " 2>/dev/null");
  // Frozen for as long as this takes, whatever fails on the way.
  struct GoesOn {
    const std::string& pid;
    ~GoesOn() { run_shell("/", "kill -CONT " + pid + " 2>/dev/null"); }
  } goes_on{pid};
  if (!wait_until_stopped(pid) || !has_temporary(pid, target) || !holds(target, before))
    return false;
  act();
  return true;
}

void until_caught_mid_run(const std::function<bool()>& attempt) {
  for (int i = 0; i < mid_run_attempts; ++i) {
    int failures = failures_so_far();
    if (attempt() || failures_so_far() > failures) return;
  }
  ADD_FAILURE() << "in " << mid_run_attempts
                << " runs, the run always ended before it could be frozen mid-way";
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
