/*
 * Drives the form through tmux commands, each a child process, and reads its progress from
 * captured screens. Each value is typed only after its prompt has appeared, so keys do not arrive
 * before their field. The clock covers only the last Enter to the file's appearance.
 */
#include "form_run.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "process/child_process.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Every command names the same private socket, which keeps these sessions apart from the user's
// own tmux server.
class Tmux {
 public:
  explicit Tmux(std::string dir) : dir_(std::move(dir)), socket_("visor-bench-form") {}
  // Ends the server on every return path, early failures included.
  ~Tmux() { run({"kill-server"}); }

  bool run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"/usr/bin/tmux", "-L", socket_});
    test_process::ChildRun r = test_process::run_child(arguments);
    return r.started && r.exit_code == 0;
  }

  // The shell is needed for the redirection into a file, which is then read back. A failed capture
  // is not reported here.
  std::string screen() {
    std::string out = dir_ + "/.pane";
    test_process::run_child({"/bin/sh", "-c", "/usr/bin/tmux -L " + socket_ +
                                              " capture-pane -p >'" + out + "'"});
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Checks about every 20 ms plus the time of a capture, and gives false once the time is up.
  bool wait_for(const std::string& text, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  bool type(const std::string& digits) {
    for (char c : digits)
      if (!run({"send-keys", "-t", "form", std::string(1, c)})) return false;
    return true;
  }

 private:
  std::string dir_;
  std::string socket_;
};

}  // namespace

std::optional<double> time_form_run(const std::string& visor, const std::string& dir) {
  if (!std::filesystem::exists("/usr/bin/tmux")) return std::nullopt;
  std::string target = dir + "/rodeza0.g";
  // A file left from an earlier round would end the wait below at once.
  std::filesystem::remove(target);
  Tmux tmux(dir);
  // A server left on this socket would still hold the session name; failure is ignored, since
  // usually none runs.
  tmux.run({"kill-server"});
  if (!tmux.run({"new-session", "-d", "-s", "form", "-x", "120", "-y", "30", "-c", dir,
                 "env LANG=C.UTF-8 '" + visor + "'; sleep 5"}))
    return std::nullopt;
  if (!tmux.wait_for("calibrage plateau", 10)) return std::nullopt;
  tmux.type("0");
  tmux.run({"send-keys", "-t", "form", "Enter"});
  if (!tmux.wait_for("chauffe", 10)) return std::nullopt;
  tmux.type("200");
  tmux.run({"send-keys", "-t", "form", "Enter"});
  if (!tmux.wait_for("vitesse", 10)) return std::nullopt;
  tmux.type("230");
  // Started before the key is sent, so the launch of that tmux command is included.
  auto start = Clock::now();
  tmux.run({"send-keys", "-t", "form", "Enter"});
  auto give_up = start + std::chrono::seconds(120);
  while (!std::filesystem::exists(target)) {
    if (Clock::now() > give_up) return std::nullopt;
    // The polling step bounds how finely the end is seen, about 2 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The time is already taken, so a missing final message does not spoil the result.
  tmux.wait_for("Fichier", 10);
  tmux.run({"send-keys", "-t", "form", "x"});
  return seconds;
}

}  // namespace bench
