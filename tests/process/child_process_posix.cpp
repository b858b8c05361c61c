/*
 * Starts a program with posix_spawn and reaps it with wait4, which gives the exit status and the
 * resource usage of that one child in a single call. Redirections are recorded as file actions and
 * carried out in the child, so this process's own descriptors stay as they are. A failed spawn or
 * wait comes back with started false.
 */
#include "process/child_process.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_process {

ChildRun run_child(const std::vector<std::string>& argv, const std::string& output_path,
                   const std::string& error_path) {
  ChildRun run;
  std::vector<char*> pointers;
  // The pointers borrow the strings' own storage, so argv must stay unchanged until the spawn
  // returns.
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!output_path.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!error_path.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);

  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  run.started = true;

  int status = 0;
  struct rusage usage {};
  pid_t waited;
  do {
    // A signal handled here can interrupt the wait while the child still runs, hence the retry on
    // EINTR.
    waited = wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    // The child cannot be waited for (it is not ours any more): no result.
    run.started = false;
    return run;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_resident_kib = usage.ru_maxrss;
  // A child ended by a signal has no exit code: it gets 128 plus the signal number, as in shells,
  // so SIGKILL (9) gives 137.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string own_executable_path() {
  char path[PATH_MAX];
  // readlink adds no terminating zero; the returned length bounds the string.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::string(path, static_cast<std::size_t>(n));
}

}  // namespace test_process
