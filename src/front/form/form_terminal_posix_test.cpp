// The built program's form in a real pseudo-terminal (tmux), typed at one
// key at a time as a person does.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "fake_host.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;
using e2e_support::contains;
using e2e_support::digest_of;
using e2e_support::program;
using test_support::known_file;
using test_support::read_file;
using test_support::run_shell;
using test_support::shell_quote;
using test_support::TempDir;

// Instrumented builds run many times slower: the limits are generous, and
// every wait polls.
constexpr auto screen_limit = 60s;
constexpr auto run_limit = 600s;

bool tmux_available() {
  static const bool available = run_shell("/", "command -v tmux >/dev/null") == 0;
  return available;
}

std::string available_french_locale() {
  static const std::string name =
      run_shell("/", "locale -a | grep -qx 'fr_FR.utf8'") == 0 ? "fr_FR.UTF-8" : "";
  return name;
}

// One line of the screen as tmux shows it, for the texts of the form in
// UTF-8.
std::string row_of(const std::string& screen, int row) {
  std::size_t start = 0;
  for (int r = 0; r < row && start != std::string::npos; ++r) {
    start = screen.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return {};
  return screen.substr(start, screen.find('\n', start) - start);
}

// A row inside the frame: |text| from column 4, |characters| wide.
std::string framed(const std::string& text, int characters) {
  return " \u2502  " + text + std::string(static_cast<std::size_t>(114 - characters), ' ') +
         "\u2502";
}

// A detached tmux server of its own, with one pane that runs the program
// in |directory| and then reports its exit status and whether the
// terminal's modes came back as they were.
class TerminalSession {
 public:
  TerminalSession(const std::string& directory, int columns, int rows,
                  const std::string& locale = "C.UTF-8",
                  const std::string& redirection = "",
                  const std::string& more_environment = "") {
    // Tests run side by side: each server has a socket of its own.
    static std::atomic<int> sessions{0};
    static const unsigned process_tag = std::random_device{}();
    socket_ = "visor-form-" + std::to_string(process_tag) + "-" + std::to_string(sessions++);
    tmux_ = "tmux -L " + socket_ + " -f /dev/null";
    std::string program = "env LANG=" + locale + " LC_ALL=" + locale + " " + more_environment + " " +
                          e2e_support::program + redirection;
    std::string pane_command =
        // The shell outlives a Ctrl-C meant for the program, to report it.
        "trap : INT; before=$(stty -g); " + program +
        "; code=$?; after=$(stty -g); "
        "if [ \"$before\" = \"$after\" ]; then modes=kept; else modes=changed; fi; "
        "echo visor-exit=$code modes=$modes; exec sleep 3600";
    started_ = run_shell(directory, tmux_ + " new-session -d -s form -x " +
                                        std::to_string(columns) + " -y " +
                                        std::to_string(rows) + " " +
                                        shell_quote(pane_command)) == 0;
  }

  ~TerminalSession() { run_shell("/", tmux_ + " kill-server 2>/dev/null"); }

  bool started() const { return started_; }

  // Each key with its own send-keys, as typed.
  void type(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      run_shell("/", tmux_ + " send-keys -t form " + shell_quote(key));
  }

  // All keys with one send-keys: they reach the program together, as
  // pasted text or keys typed over a slow link do.
  void type_at_once(const std::vector<std::string>& keys) {
    std::string command = tmux_ + " send-keys -t form";
    for (const std::string& key : keys) {
      command += ' ';
      command += shell_quote(key);
    }
    run_shell("/", command);
  }

  std::string screen() {
    run_shell("/", tmux_ + " capture-pane -p -t form >" + shell_quote(scratch_.file("screen")));
    return read_file(scratch_.file("screen"));
  }

  std::string pane_format(const std::string& format) {
    run_shell("/", tmux_ + " display -p -t form " + shell_quote(format) + " >" +
                       shell_quote(scratch_.file("format")));
    std::string value = read_file(scratch_.file("format"));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // The program's own process, not the shell's around it: the shell's one
  // child once the program runs.
  std::string program_pid() {
    run_shell("/", "pgrep -P \"$(" + tmux_ + " display -p -t form '#{pane_pid}')\" >" +
                       shell_quote(scratch_.file("pid")));
    std::string pid = read_file(scratch_.file("pid"));
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }

  // Sends |signal_name| to the program alone, and returns once the program
  // has taken it.
  void signal_program(const std::string& signal_name) {
    std::string pid = program_pid();
    ASSERT_FALSE(pid.empty());
    e2e_support::signal_and_wait_until_taken(pid, signal_name);
  }

  void resize(int columns, int rows) {
    run_shell("/", tmux_ + " resize-window -t form -x " + std::to_string(columns) + " -y " +
                       std::to_string(rows));
  }

  // Polls the screen until |holds| or |limit|; the last screen seen.
  std::string wait_for(const std::function<bool(const std::string&)>& holds,
                       std::chrono::seconds limit = screen_limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::string shown;
    do {
      shown = screen();
      if (holds(shown)) return shown;
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << "the screen never showed what was awaited:\n" << shown;
    return shown;
  }

  std::string wait_for_text(const std::string& text, std::chrono::seconds limit = screen_limit) {
    return wait_for([&](const std::string& s) { return contains(s, text); }, limit);
  }

  // The whole form: a repaint goes from the top down, and the prompt shows
  // before the frame's last row is drawn, which a loaded machine lets tmux
  // show half done.
  std::string wait_for_form();

  // The pane's last line once the program has ended.
  std::string wait_for_exit(std::chrono::seconds limit = screen_limit) {
    std::string shown = wait_for_text("visor-exit=", limit);
    std::size_t at = shown.find("visor-exit=");
    return at == std::string::npos ? "" : shown.substr(at, shown.find('\n', at) - at);
  }

  // Bytes as the terminal sends them for keys, given in hexadecimal.
  void send_bytes(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string command = tmux_ + " send-keys -t form -H";
    for (unsigned char byte : bytes) {
      command += ' ';
      command += digits[byte >> 4];
      command += digits[byte & 0xF];
    }
    run_shell("/", command);
  }

  // Modes the program sets that must be gone once it has ended.
  void expect_terminal_restored() {
    EXPECT_EQ(pane_format("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0");
  }

 private:
  std::string socket_;
  std::string tmux_;
  TempDir scratch_;
  bool started_ = false;
};

const std::string calibration_prompt =
    "Entrez valeur calibrage plateau (valeur comprise entre -40.000 et 200.000):";
const std::string temperature_prompt = "Entrez valeur temp\u00e9rature chauffe";

std::string TerminalSession::wait_for_form() {
  return wait_for([](const std::string& s) {
    return contains(s, calibration_prompt) && row_of(s, 21).ends_with("\u2500\u2518");
  });
}
const std::string speed_prompt = "Entrez valeur vitesse d'impression";
const std::string error_text = "Erreur:           nombre entr\u00e9 invalide";
const std::string completion_text = "Fichier cr\u00e9\u00e9:     rodeza0.g (dans r\u00e9pertoire courant)";
const std::string time_line = "Dur\u00e9" "e estim\u00e9" "e:     11 h 42 min (sans la chauffe)";
const std::string filament_line =
    "Filament:          23,39 m - 69,8 g de PLA 1,75 mm - hauteur 169,3 mm, 486 couches"
    " (la derni\u00e8re \u00e0 Z 169,30 mm)";

// Types the three values, each once its prompt is there.
void enter_values(TerminalSession& session, const std::string& calibration,
                  const std::string& temperature, const std::string& speed) {
  auto type_value = [&](const std::string& value) {
    std::vector<std::string> keys;
    for (char c : value) keys.push_back(std::string(1, c));
    keys.push_back("Enter");
    session.type(keys);
  };
  session.wait_for_text(calibration_prompt);
  type_value(calibration);
  session.wait_for_text(temperature_prompt);
  type_value(temperature);
  session.wait_for_text(speed_prompt);
  type_value(speed);
}

#define REQUIRE_TMUX()                                        \
  if (!tmux_available()) GTEST_SKIP() << "tmux is not installed"

TEST(FormInTerminal, FullRunEndsWithTheFinishedScreenAndTheFile) {
  REQUIRE_TMUX();
  TempDir dir;
  std::string locale = available_french_locale();
  TerminalSession session(dir.path(), 120, 30, locale.empty() ? "C.UTF-8" : locale);
  ASSERT_TRUE(session.started());

  std::string form = session.wait_for_form();
  EXPECT_EQ(row_of(form, 4), std::string(35, ' ') + "Halvorimbastic - Impression 3d magis rodeza");
  EXPECT_EQ(row_of(form, 11), framed("Objet 3d:         visi\u00e8re", 25));
  EXPECT_TRUE(row_of(form, 9).starts_with(" \u250c\u2500")) << row_of(form, 9);
  EXPECT_TRUE(row_of(form, 21).starts_with(" \u2514\u2500")) << row_of(form, 21);
  EXPECT_TRUE(row_of(form, 21).ends_with("\u2500\u2518")) << row_of(form, 21);

  enter_values(session, "0", "200", "230");
  // A resize while the lines stream in: the run goes on and repaints.
  session.resize(100, 30);
  session.resize(130, 32);
  // The summary's lines come after the result line.
  std::string done = session.wait_for(
      [](const std::string& s) { return contains(s, completion_text) && contains(s, filament_line); },
      run_limit);

  EXPECT_EQ(row_of(done, 13), framed("Ecriture gcode:   G28", 21));
  EXPECT_EQ(row_of(done, 14),
            framed("Progression:      |" + std::string(80, '=') + "|    100 %", 109));
  EXPECT_EQ(row_of(done, 15), framed(completion_text, 53));
  EXPECT_TRUE(contains(row_of(done, 18), "maximum 600):  230")) << row_of(done, 18);
  EXPECT_EQ(row_of(done, 19), framed(time_line, 48));
  EXPECT_EQ(row_of(done, 20), framed(filament_line, 110));
  EXPECT_EQ(read_file(dir.file("rodeza0.g")).size(), known_file().bytes);
  EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
  EXPECT_EQ(test_support::directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});

  session.type({"q"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=0 modes=kept");
  // The shell shows the one result line, nothing of the form.
  std::string after = session.screen();
  EXPECT_TRUE(contains(after, "Fichier cr\u00e9\u00e9: rodeza0.g (dans r\u00e9pertoire courant)\n" +
                                  time_line + "\n" + filament_line))
      << after;
  EXPECT_FALSE(contains(after, "Objet 3d")) << after;
  session.expect_terminal_restored();
}

TEST(FormInTerminal, ValuesTypedInOneGoFillTheWholeForm) {
  REQUIRE_TMUX();
  TempDir dir;
  TerminalSession session(dir.path(), 120, 30);
  ASSERT_TRUE(session.started());
  session.wait_for_text(calibration_prompt);
  session.type_at_once({"0", "Enter", "2", "0", "0", "Enter", "2", "3", "0", "Enter"});
  std::string done = session.wait_for_text(completion_text, run_limit);
  EXPECT_TRUE(contains(row_of(done, 17), "270):  200")) << row_of(done, 17);
  EXPECT_TRUE(contains(row_of(done, 18), "maximum 600):  230")) << row_of(done, 18);
  EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
  session.type({"q"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=0 modes=kept");
}

TEST(FormInTerminal, InvalidValueShowsTheMessageThenRestartsTheForm) {
  REQUIRE_TMUX();
  TempDir dir;
  TerminalSession session(dir.path(), 120, 30);
  ASSERT_TRUE(session.started());
  session.wait_for_text(calibration_prompt);
  session.type({"2", "0", "1", "Enter"});

  std::string error = session.wait_for_text(error_text);
  auto shown_at = std::chrono::steady_clock::now();
  EXPECT_EQ(row_of(error, 14), framed(error_text, 39));

  std::string restarted = session.wait_for([](const std::string& s) {
    return contains(s, "Progression:      |") && contains(s, calibration_prompt);
  });
  EXPECT_GE(std::chrono::steady_clock::now() - shown_at, 3s);  // about four seconds
  EXPECT_FALSE(contains(restarted, "201"));
  EXPECT_EQ(row_of(restarted, 16), framed(calibration_prompt, 75));

  // The new cycle takes values again.
  session.type({"0", "Enter"});
  session.wait_for_text(temperature_prompt);
  session.type({"C-c"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=130 modes=kept");
  EXPECT_TRUE(test_support::directory_entries(dir.path()).empty());
  session.expect_terminal_restored();
}

TEST(FormInTerminal, BackspaceAndDeleteRestartTheWholeForm) {
  REQUIRE_TMUX();
  TempDir dir;
  TerminalSession session(dir.path(), 120, 30);
  ASSERT_TRUE(session.started());
  session.wait_for_text(calibration_prompt);
  session.type({"1", "2", "Enter"});
  session.wait_for_text(temperature_prompt);
  session.type({"2", "0"});
  session.wait_for_text("270):  20");
  session.type({"BSpace"});

  std::string restarted = session.wait_for([](const std::string& s) {
    return !contains(s, temperature_prompt) && contains(s, calibration_prompt);
  });
  EXPECT_FALSE(contains(row_of(restarted, 16), "12"));
  EXPECT_FALSE(contains(restarted, "Erreur"));

  // Delete does the same, in the first field too.
  session.type({"3", "4"});
  session.wait_for_text("200.000):  34");
  session.type({"DC"});
  session.wait_for([](const std::string& s) {
    return contains(s, calibration_prompt) && !contains(s, "200.000):  34");
  });
  session.type({"C-c"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=130 modes=kept");
}

// tmux sends each keypad key as the DEC keypad does, as the terminals do
// whose type is given: a vt100's description puts its 0 and "." where
// other keypads have 1 and 3.
TEST(FormInTerminal, KeypadKeysInApplicationModeActAsTheirConsoleKeys) {
  REQUIRE_TMUX();
  for (const char* environment : {"", "TERM=vt100"}) {
    SCOPED_TRACE(environment);
    TempDir dir;
    TerminalSession session(dir.path(), 120, 30, "C.UTF-8", "", environment);
    ASSERT_TRUE(session.started());
    session.wait_for_text(calibration_prompt);
    EXPECT_EQ(session.pane_format("#{keypad_flag}"), "1");
    session.type({"KP-", "KP1", "KP.", "KP5", "KP0"});
    session.wait_for_text("200.000):  -1.50");
    session.type({"KPEnter"});
    session.wait_for_text(temperature_prompt);
    session.type({"KP2", "KP0"});
    session.wait_for_text("270):  20");
    // A minus in the temperature field starts the form over.
    session.type({"KP-"});
    session.wait_for([](const std::string& s) {
      return !contains(s, temperature_prompt) && contains(s, calibration_prompt);
    });
    session.type({"C-c"});
    EXPECT_EQ(session.wait_for_exit(), "visor-exit=130 modes=kept");
  }
}

// Home, End and F5 as terminals send them where the terminal description
// does not know them: the digits inside never reach a field.
TEST(FormInTerminal, KeysTheTerminalDescriptionDoesNotKnowTypeNoDigits) {
  REQUIRE_TMUX();
  for (const char* term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    TerminalSession session(dir.path(), 120, 30, "C.UTF-8", "", std::string("TERM=") + term);
    ASSERT_TRUE(session.started());
    session.wait_for_form();
    // Home then 5, End then 5 (PuTTY's forms), F5, and vt100's Home.
    session.send_bytes("\x1B[1~5\x1B[4~");
    session.send_bytes("5\x1B[15~\x1B[H\x1B[1;5C\r");
    std::string next = session.wait_for_text(temperature_prompt);
    EXPECT_EQ(row_of(next, 16), framed(calibration_prompt + "  55", 79));
  }
}

// What the terminal sends of its own (an answer to a query, a mouse report
// where a program before left them on), Alt with a digit, and a UTF-8
// letter under a single-byte locale: each is one key that does nothing, and
// the digits around it are typed.
TEST(FormInTerminal, TerminalAnswersMouseReportsAltKeysAndLettersTypeNoDigits) {
  REQUIRE_TMUX();
  struct Case {
    const char* term;
    const char* locale;
    const char* bytes;
  };
  for (const Case& c : {
           // A title, an SGR mouse report, Alt+5 and a status answer.
           Case{"xterm-256color", "C.UTF-8",
                "5\x1B]0;12\x07\x1B[<0;12;7M\x1B" "5\x1BP1$r0m\x1B\\5\r"},
           // A mouse report of the first form, its place in digits.
           Case{"screen", "C.UTF-8", "5\x1B[M 575\r"},
           // The second byte of "\u011b" reads as an 8-bit CSI.
           Case{"xterm-256color", "C", "5\xC4\x9B" "5\r"},
       }) {
    SCOPED_TRACE(testing::Message() << c.term << " " << c.locale);
    TempDir dir;
    TerminalSession session(dir.path(), 120, 30, c.locale, "", std::string("TERM=") + c.term);
    ASSERT_TRUE(session.started());
    session.wait_for_text(calibration_prompt);
    session.send_bytes(c.bytes);
    // Under the C locale the prompts show without their accents.
    std::string next = session.wait_for_text("Entrez valeur temp");
    EXPECT_TRUE(contains(row_of(next, 16), calibration_prompt + "  55 ")) << row_of(next, 16);
  }
}

TEST(FormInTerminal, CtrlCDuringTheRunKeepsThePreviousFile) {
  REQUIRE_TMUX();
  e2e_support::until_caught_mid_run([&] {
    TempDir dir;
    run_shell(dir.path(), "printf previous >rodeza0.g");
    TerminalSession session(dir.path(), 120, 30);
    EXPECT_TRUE(session.started());
    if (!session.started()) return false;
    enter_values(session, "0", "200", "230");
    const std::string pid = session.program_pid();
    // The terminal turns the key into a signal in its own time: the program
    // goes on once it is there.
    auto ctrl_c = [&] {
      session.type({"C-c"});
      EXPECT_TRUE(e2e_support::wait_until_pending(pid, SIGINT)) << "the Ctrl-C never came";
    };
    if (!e2e_support::act_on_the_frozen_run(pid, dir.file("rodeza0.g"), "previous", ctrl_c))
      return false;

    std::string exit_line = session.wait_for_exit(run_limit);
    EXPECT_EQ(exit_line, "visor-exit=130 modes=kept");
    EXPECT_TRUE(contains(session.screen(), "interrompu; rodeza0.g n'a pas \u00e9t\u00e9 modifi\u00e9"));
    EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous");
    EXPECT_EQ(test_support::directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
    session.expect_terminal_restored();
    return true;
  });
}

TEST(FormInTerminal, SignalsThatEndTheFormGiveTheTerminalBack) {
  REQUIRE_TMUX();
  struct Case {
    const char* signal_name;
    bool during_run;
    const char* exit_line;
    bool stop_request;  // else deadly: the process dies of it, as it is meant to
  };
  for (Case c : {Case{"TERM", true, "visor-exit=143 modes=kept", true},
                 Case{"HUP", true, "visor-exit=129 modes=kept", true},
                 Case{"TERM", false, "visor-exit=143 modes=kept", true},
                 Case{"QUIT", true, "visor-exit=131 modes=kept", false},
                 Case{"QUIT", false, "visor-exit=131 modes=kept", false},
                 Case{"USR1", false, "visor-exit=138 modes=kept", false},
                 Case{"ALRM", false, "visor-exit=142 modes=kept", false},
                 Case{"XCPU", false, "visor-exit=152 modes=kept", false}}) {
    SCOPED_TRACE(testing::Message() << c.signal_name << (c.during_run ? " during the run" : ""));
    TempDir dir;
    // During the run the file is a pipe that the test holds: the run
    // cannot end before the signal, however fast the machine.
    std::optional<e2e_support::HeldReader> reader;
    if (c.during_run) {
      reader.emplace(dir.file("rodeza0.g"));
      ASSERT_TRUE(reader->started());
    } else {
      run_shell(dir.path(), "printf previous >rodeza0.g");
    }
    TerminalSession session(dir.path(), 120, 30);
    ASSERT_TRUE(session.started());
    if (c.during_run) {
      enter_values(session, "0", "200", "230");
      ASSERT_TRUE(reader->wait_for_writer());
    } else {
      session.wait_for_text(calibration_prompt);
    }
    session.signal_program(c.signal_name);
    if (c.during_run) reader->release();
    EXPECT_EQ(session.wait_for_exit(run_limit), c.exit_line);
    if (c.during_run) {
      EXPECT_LT(reader->received().size(), known_file().bytes);
      EXPECT_EQ(run_shell(dir.path(), "test -p rodeza0.g"), 0);
    } else {
      EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous");
    }
    if (c.stop_request) {
      EXPECT_EQ(test_support::directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
    }
    session.expect_terminal_restored();
  }
}

TEST(FormInTerminal, TerminalThatCannotShowTheFormIsRefusedAtOnce) {
  REQUIRE_TMUX();
  struct Case {
    const char* term;
    const char* reason;
  };
  for (Case c : {Case{"dumb", "le terminal \"dumb\" ne sait pas placer le curseur"},
                 Case{"no-such-terminal", "type de terminal \"no-such-terminal\" inconnu"}}) {
    SCOPED_TRACE(c.term);
    TempDir dir;
    TerminalSession session(dir.path(), 120, 30, "C.UTF-8", "", std::string("TERM=") + c.term);
    ASSERT_TRUE(session.started());
    EXPECT_EQ(session.wait_for_exit(), "visor-exit=1 modes=kept");
    std::string shown = session.screen();
    // The line is longer than the terminal is wide.
    std::erase(shown, '\n');
    EXPECT_TRUE(contains(shown, c.reason)) << shown;
    EXPECT_TRUE(contains(shown, "sans formulaire: visor-gcode --help")) << shown;
    session.expect_terminal_restored();
    EXPECT_TRUE(test_support::directory_entries(dir.path()).empty());
  }
}

TEST(FormInTerminal, RunningOutOfMemoryGivesTheTerminalBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
  if (VISOR_GCODE_EMULATED) GTEST_SKIP() << "a memory limit would measure the emulator";
  REQUIRE_TMUX();
  // From a limit too small for the form to start to one large enough to
  // finish, whatever allocation fails on the way.
  bool out_of_memory_seen = false, finished = false;
  for (int mib = 4; mib <= 96 && !finished; mib += 2) {
    SCOPED_TRACE(testing::Message() << mib << " MiB");
    TempDir dir;
    const std::string limit = "ulimit -v " + std::to_string(mib * 1024);
    // Below what it takes to load and reach main, nothing can be done.
    if (run_shell(dir.path(), "(" + limit + "; exec " + program +
                                  " --version) >/dev/null") != 0)
      continue;
    run_shell(dir.path(), "printf previous >rodeza0.g");
    const std::string limited = "sh -c " + shell_quote(limit + "; exec \"$0\"");
    TerminalSession session(dir.path(), 120, 30, "C.UTF-8", "", limited);
    ASSERT_TRUE(session.started());
    auto shown_or_ended = [](const std::string& text) {
      return [text](const std::string& s) { return contains(s, text) || contains(s, "visor-exit="); };
    };
    const std::pair<std::string, std::vector<std::string>> steps[] = {
        {calibration_prompt, {"0", "Enter"}},
        {temperature_prompt, {"2", "0", "0", "Enter"}},
        {speed_prompt, {"2", "3", "0", "Enter"}},
    };
    for (const auto& [prompt, keys] : steps) {
      if (contains(session.wait_for(shown_or_ended(prompt)), "visor-exit=")) break;
      session.type(keys);
    }
    if (!contains(session.wait_for(shown_or_ended(completion_text), run_limit), "visor-exit=")) {
      finished = true;
      session.type({"q"});
      EXPECT_EQ(session.wait_for_exit(), "visor-exit=0 modes=kept");
      EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
    } else {
      EXPECT_EQ(session.wait_for_exit(), "visor-exit=1 modes=kept");
      std::string shown = session.screen();
      out_of_memory_seen |= contains(
          shown, "m\u00e9moire insuffisante; rodeza0.g n'a pas \u00e9t\u00e9 modifi\u00e9");
      EXPECT_TRUE(contains(shown, "visor-gcode: ")) << shown;
      EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous");
    }
    EXPECT_EQ(test_support::directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
    session.expect_terminal_restored();
  }
  EXPECT_TRUE(out_of_memory_seen);
  EXPECT_TRUE(finished);
}

TEST(FormInTerminal, FileThatCannotBeCreatedEndsWithItsReason) {
  REQUIRE_TMUX();
  TempDir dir;
  run_shell(dir.path(), "mkdir rodeza0.g");
  TerminalSession session(dir.path(), 120, 30);
  ASSERT_TRUE(session.started());
  enter_values(session, "0", "200", "230");
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=1 modes=kept");
  EXPECT_TRUE(contains(session.screen(), "impossible de cr\u00e9er rodeza0.g")) << session.screen();
  session.expect_terminal_restored();
}

// The lines after the form come in the letters the form used: accented in
// UTF-8, their ASCII stand-ins in the C locale, the system's reason in the
// user's language.
TEST(FormInTerminal, ClosingLinesKeepTheFormsCharacterSet) {
  REQUIRE_TMUX();
  struct Case {
    std::string locale;
    const char* closing;
  };
  std::vector<Case> cases = {
      {"C", "impossible de creer rodeza0.g: ouverture de rodeza0.g impossible: "
            "Not a directory"},
      {"C.UTF-8", "impossible de cr\u00e9er rodeza0.g: ouverture de rodeza0.g impossible: "
                  "Not a directory"},
  };
  if (!available_french_locale().empty())
    cases.push_back({available_french_locale(),
                     "impossible de cr\u00e9er rodeza0.g: ouverture de rodeza0.g impossible: "
                     "N'est pas un dossier"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    TempDir dir;
    // A link through a regular file: the system says why no file can be made.
    run_shell(dir.path(), "touch plain && ln -s plain/x.g rodeza0.g");
    TerminalSession session(dir.path(), 120, 30, c.locale);
    ASSERT_TRUE(session.started());
    // The later prompts have accents, which the C locale shows otherwise:
    // the values go in typed ahead.
    session.wait_for_text(calibration_prompt);
    session.type({"0", "Enter", "2", "0", "0", "Enter", "2", "3", "0", "Enter"});
    EXPECT_EQ(session.wait_for_exit(), "visor-exit=1 modes=kept");
    EXPECT_TRUE(contains(session.screen(), c.closing)) << session.screen();
  }
}

TEST(FormInTerminal, SmallTerminalAsksForMoreRoomUntilTheFormFits) {
  REQUIRE_TMUX();
  TempDir dir;
  TerminalSession session(dir.path(), 80, 24);
  ASSERT_TRUE(session.started());
  std::string small = session.wait_for_text("Fen\u00eatre trop petite");
  EXPECT_TRUE(contains(small, "119 colonnes sur 22 lignes")) << small;
  // The command line needs no room at all: said, with where to read about it.
  EXPECT_TRUE(contains(small, "ligne de commande fonctionne \u00e0 toute taille "
                              "(visor-gcode --help)"))
      << small;
  EXPECT_FALSE(contains(small, "Halvorimbastic"));

  session.resize(119, 22);
  std::string form = session.wait_for_form();
  EXPECT_FALSE(contains(form, "trop petite"));
  EXPECT_TRUE(row_of(form, 21).ends_with("\u2500\u2518")) << form;
  session.type({"7", "Enter"});
  session.wait_for_text(temperature_prompt);
  session.type({"C-c"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=130 modes=kept");
}

// "12", the window shrunk, "3" typed unseen, the window enlarged: the form
// must not go on with 12.
TEST(FormInTerminal, KeysTypedWhileTooSmallRestartTheFormOnceItFits) {
  REQUIRE_TMUX();
  TempDir dir;
  TerminalSession session(dir.path(), 120, 30);
  ASSERT_TRUE(session.started());
  session.wait_for_form();
  session.type({"1", "2"});
  session.wait_for_text(calibration_prompt + "  12");
  session.resize(100, 30);
  session.wait_for_text("(100 x 30)");
  session.type({"3"});
  // The program reads every key there is before it paints: once the new
  // size shows, the "3" was read at a window too small.
  session.resize(101, 30);
  session.wait_for_text("(101 x 30)");
  session.resize(120, 30);

  std::string error = session.wait_for_text(error_text);
  EXPECT_EQ(row_of(error, 14), framed(error_text, 39));
  std::string restarted = session.wait_for([](const std::string& s) {
    return contains(s, "Progression:      |") && contains(s, calibration_prompt);
  });
  EXPECT_EQ(row_of(restarted, 16), framed(calibration_prompt, 75));
  session.type({"5", "Enter"});
  std::string next = session.wait_for_text(temperature_prompt);
  EXPECT_EQ(row_of(next, 16), framed(calibration_prompt + "  5", 78));
  session.type({"C-c"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=130 modes=kept");
}

TEST(FormInTerminal, InputFromElsewhereStillReadsTheTerminal) {
  REQUIRE_TMUX();
  TempDir dir;
  TerminalSession session(dir.path(), 120, 30, "C.UTF-8", " </dev/null >/dev/null");
  ASSERT_TRUE(session.started());
  session.wait_for_text(calibration_prompt);
  session.type({"5", "Enter"});
  session.wait_for_text(temperature_prompt);
  session.type({"C-c"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=130 modes=kept");
}

TEST(FormInTerminal, SetsTheTitleWhereTheTerminalTakesOne) {
  REQUIRE_TMUX();
  if (run_shell("/", "infocmp tmux-256color >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no description of tmux-256color";
  TempDir dir;
  TerminalSession session(dir.path(), 120, 30, "C.UTF-8", "", "TERM=tmux-256color");
  ASSERT_TRUE(session.started());
  session.wait_for_text(calibration_prompt);
  EXPECT_EQ(session.pane_format("#{pane_title}"), "Halvorimbastic | Magis");
  session.type({"C-c"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=130 modes=kept");
}

TEST(FormWithoutTerminal, SaysSoAndPointsToTheCommandLine) {
  if (run_shell("/", "command -v setsid >/dev/null") != 0) GTEST_SKIP() << "no setsid";
  TempDir dir;
  std::string errors;
  // A new session has no controlling terminal.
  int status = run_shell(dir.path(), "setsid -w " + program, &errors);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(contains(errors, "terminal")) << errors;
  EXPECT_TRUE(contains(errors, "visor-gcode --help")) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_TRUE(test_support::directory_entries(dir.path()).empty());
}

// With --send and no values: the form, then the sending on its last screen.
TEST(FormInTerminal, SendsTheFileOnTheLastScreen) {
  REQUIRE_TMUX();
  test_support::FakeHost host("form-key-51d0");
  ASSERT_TRUE(host.started()) << host.server_output();
  TempDir dir;
  TerminalSession session(dir.path(), 120, 30, "C.UTF-8", " --send " + host.url("prusalink"),
                          "VISOR_API_KEY=form-key-51d0");
  ASSERT_TRUE(session.started());
  enter_values(session, "0", "200", "230");
  const std::string end_line = "Fichier envoy\u00e9 \u00e0 PrusaLink (" + host.url("prusalink") +
                               "): /usb/rodeza0.g; impression non demand\u00e9" "e";
  std::string done = session.wait_for_text(end_line, run_limit);
  EXPECT_EQ(row_of(done, 16), framed("Envoi:            |" + std::string(80, '=') + "|", 100));
  int characters = static_cast<int>(std::count_if(
      end_line.begin(), end_line.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  EXPECT_EQ(row_of(done, 17), framed(end_line, characters));
  EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
  EXPECT_EQ(host.stored("prusalink", "rodeza0.g").size(), known_file().bytes);
  session.type({"q"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=0 modes=kept");
  EXPECT_TRUE(contains(session.screen(), end_line));
}

// A failed sending says all of its line inside the frame, wrapped over the
// rows under it, not cut at the frame's edge.
TEST(FormInTerminal, AFailedSendingWrapsInsideTheFrame) {
  REQUIRE_TMUX();
  TempDir dir;
  std::string base(1, '/');
  base.append(60, 'b').append(1, '/').append(40, 'c');
  // Nothing listens on port 1: refused at once.
  TerminalSession session(dir.path(), 120, 30, "C.UTF-8", " --send http://127.0.0.1:1" + base);
  ASSERT_TRUE(session.started());
  enter_values(session, "0", "200", "230");
  std::string done = session.wait_for_text("reste ici", run_limit);
  EXPECT_TRUE(contains(row_of(done, 17), "connexion refus\u00e9" "e par http://127.0.0.1:1/bbb"))
      << row_of(done, 17);
  EXPECT_TRUE(contains(row_of(done, 18), "cccc: aucun serveur n'\u00e9" "coute")) << row_of(done, 18);
  EXPECT_TRUE(contains(row_of(done, 19), "fichier rodeza0.g reste ici")) << row_of(done, 19);
  session.type({"q"});
  EXPECT_EQ(session.wait_for_exit(), "visor-exit=1 modes=kept");
}

}  // namespace
