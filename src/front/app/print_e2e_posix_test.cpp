// Prints through a real pseudo-terminal to the printer simulator, the way a
// user prints: the program's own port, lock, signals and messages.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "journal/journal_text.h"
#include "test_support.h"

namespace {

using e2e_support::program;
using test_support::read_file;
using test_support::run_shell;
using test_support::shell_quote;
using test_support::TempDir;

#if defined(VISOR_PRINTER_SIM) && VISOR_OPTIMISED_TREE && !VISOR_GCODE_EMULATED
constexpr bool real_time_cases = true;
const std::string simulator = shell_quote(VISOR_PRINTER_SIM);
#else
constexpr bool real_time_cases = false;
const std::string simulator;
#endif

// The first lines of the program's own file: the heating, the first layers.
constexpr int prefix_lines = 3000;

// The first |count| lines of the program's own file, made once a count.
const std::string& first_lines_file(int count) {
  static TempDir dir;
  static std::map<int, std::string> paths;
  std::string& path = paths[count];
  if (path.empty()) {
    const std::string name = "first" + std::to_string(count) + ".g";
    int status = run_shell(dir.path(),
                           program + " --calibration 0 --temperature 200 --speed 230 "
                                     "--output - 2>/dev/null | head -n " +
                               std::to_string(count) + " >" + name);
    EXPECT_EQ(status, 0);
    path = dir.file(name);
  }
  return path;
}

const std::string& prefix_file() { return first_lines_file(prefix_lines); }

// Three layers: the second begins at the Z0.2 lines after line 3555.
constexpr int layered_lines = 7200;

struct PrintRun {
  int status = -1;
  std::string errors;
  // Less the host's own M110, and its reports' and speed's M105, M115,
  // M155 and M220.
  std::vector<std::string> executed;
};

// Starts the simulator with |simulator_options|, prints the prefix on its
// port with |print_options|; |during| runs in the shell meanwhile, with
// $pid the program's.
PrintRun print_prefix(const TempDir& dir, const std::string& simulator_options,
                      const std::string& print_options = "", const std::string& during = "",
                      const std::string& before = "",
                      const std::string& file = prefix_file()) {
  std::string script =
      "(mkdir -p locks; " + simulator + " --executed executed.txt " + simulator_options +
      " >port.txt & sim=$!; "
      "for i in $(seq 200); do [ -s port.txt ] && break; sleep 0.05; done; "
      "port=$(head -n 1 port.txt); " + before + " :; "
      "VISOR_SERIAL_LOCK_DIR=locks LC_ALL=C.UTF-8 XDG_STATE_HOME=" + shell_quote(dir.file("state")) +
      " " + program + " --print \"$port\" --from " +
      shell_quote(file) + " " + print_options + " 2>errors.txt & pid=$!; " + during +
      " :; wait $pid; status=$?; "
      // The simulator ends once the port is closed; it writes what it
      // executed as it ends.
      "for i in $(seq 200); do kill -0 $sim 2>/dev/null || break; sleep 0.05; done; "
      "kill $sim 2>/dev/null; wait $sim; exit $status)";
  PrintRun run;
  run.status = run_shell(dir.path(), script);
  run.errors = read_file(dir.file("errors.txt"));
  std::string executed = read_file(dir.file("executed.txt"));
  std::size_t start = 0;
  while (start < executed.size()) {
    std::size_t end = executed.find('\n', start);
    if (end == std::string::npos) end = executed.size();
    std::string line = executed.substr(start, end - start);
    bool own = false;
    for (const char* word : {"M110", "M105", "M115", "M155", "M220"})
      own = own || line.starts_with(word);
    if (!own) run.executed.push_back(line);
    start = end + 1;
  }
  return run;
}

std::vector<std::string> file_lines(const std::string& path, std::size_t count) {
  std::vector<std::string> lines;
  std::string bytes = read_file(path);
  std::size_t start = 0;
  while (start < bytes.size() && lines.size() < count) {
    std::size_t end = bytes.find('\n', start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The journal the print left for the simulator's port, read back.
journal::JournalRecord port_journal(const TempDir& dir,
                                    journal::JournalRead expected = journal::JournalRead::whole) {
  std::string port = read_file(dir.file("port.txt"));
  port = port.substr(0, port.find('\n'));
  std::string path = dir.file("state/visor-gcode/" + journal::journal_file_name(port));
  journal::JournalRecord record;
  std::string error;
  EXPECT_EQ(journal::read_journal(read_file(path), record, error), expected) << path << ": " << error;
  return record;
}

const std::vector<std::string> switch_off = {"M104 S0", "M140 S0", "M107", "M84"};

class PrintEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!real_time_cases) GTEST_SKIP() << "real-time prints run in the optimised native tree";
  }
  TempDir dir;
};

TEST_F(PrintEndToEnd, PrintsEveryLineOnceInOrderAndLogsTheExchange) {
  PrintRun run = print_prefix(dir, "--heating-ms 1500 --corrupt-at 40 --resend-burst-at 900",
                              "--baud 250000 --log print.log");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.executed, file_lines(prefix_file(), prefix_lines));
  EXPECT_NE(run.errors.find("Impression terminée en"), std::string::npos) << run.errors;
  std::string log = read_file(dir.file("print.log"));
  EXPECT_NE(log.find("> N1 "), std::string::npos);
  EXPECT_NE(log.find("< ok"), std::string::npos);
  EXPECT_TRUE(test_support::directory_entries(dir.file("locks")).empty());
  journal::JournalRecord kept = port_journal(dir, journal::JournalRead::whole);
  EXPECT_EQ(kept.end, journal::PrintEnd::done);
  EXPECT_EQ(kept.file_path, prefix_file());
  EXPECT_EQ(kept.file_size_bytes, read_file(prefix_file()).size());
  EXPECT_EQ(kept.acknowledged_line, static_cast<std::uint64_t>(prefix_lines));
  EXPECT_EQ(kept.layers, 1u);
  EXPECT_EQ(kept.layer, 1u);
}

TEST_F(PrintEndToEnd, ADisconnectSaysWhereAndShowsTheLastExchanges) {
  PrintRun run = print_prefix(dir, "--heating-ms 500 --disconnect-at 700");
  EXPECT_NE(run.errors.find("Derniers échanges"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("> N699 "), std::string::npos) << run.errors;
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("Impression échouée"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("à la ligne"), std::string::npos) << run.errors;
  std::vector<std::string> lines = file_lines(prefix_file(), run.executed.size());
  EXPECT_EQ(run.executed, lines);
  journal::JournalRecord kept = port_journal(dir, journal::JournalRead::whole);
  EXPECT_EQ(kept.end, journal::PrintEnd::failed);
  EXPECT_FALSE(kept.failure.empty());
  EXPECT_GT(kept.acknowledged_line, 600u);
  EXPECT_LE(kept.acknowledged_line, run.executed.size());
}

// Killed outright mid-print: the journal left is the last one written,
// whole, with no end; the one seen during the print is whole too. The
// printer falls silent before the file's end, so the kill always comes
// mid-print.
TEST_F(PrintEndToEnd, AKilledProgramLeavesItsLastJournalWithoutAnEnd) {
  std::string during =
      "j=state/visor-gcode/print-pts_2f$(basename \"$port\").journal; "
      "for i in $(seq 600); do grep -q '^layer = 2$' \"$j\" 2>/dev/null && break; sleep 0.05; done; "
      "cp \"$j\" during.journal; kill -KILL $pid";
  PrintRun run = print_prefix(dir, "--heating-ms 100 --silent-at 5000", "", during, "",
                              first_lines_file(layered_lines));
  EXPECT_EQ(run.status, 128 + 9) << run.errors;
  journal::JournalRecord seen;
  std::string error;
  ASSERT_EQ(journal::read_journal(read_file(dir.file("during.journal")), seen, error),
            journal::JournalRead::whole)
      << error;
  EXPECT_EQ(seen.layer, 2u);
  EXPECT_EQ(seen.layer_z_mm, 0.2);
  EXPECT_EQ(seen.end, journal::PrintEnd::none);
  journal::JournalRecord kept = port_journal(dir, journal::JournalRead::whole);
  EXPECT_EQ(kept.end, journal::PrintEnd::none);
  EXPECT_EQ(kept.layers, 3u);
  EXPECT_EQ(kept.file_path, first_lines_file(layered_lines));
  EXPECT_GE(kept.acknowledged_line, seen.acknowledged_line);
  EXPECT_LT(kept.acknowledged_line, 5000u);
  // Every line the journal counts as acknowledged reached the printer.
  EXPECT_GE(run.executed.size(), kept.acknowledged_line);
}

TEST_F(PrintEndToEnd, StopSignalCancelsSwitchesOffAndEndsAsTheSignal) {
  // Waits for the print to be under way, whatever the machine's speed.
  std::string during =
      "for i in $(seq 600); do [ \"$(wc -l <print.log)\" -gt 400 ] 2>/dev/null && break; sleep 0.1; done; "
      "kill -TERM $pid";
  PrintRun run = print_prefix(dir, "--heating-ms 200 --line-ms 5", "--log print.log", during);
  EXPECT_EQ(run.status, 128 + 15) << run.errors;
  EXPECT_NE(run.errors.find("Impression annulée"), std::string::npos) << run.errors;
  ASSERT_GE(run.executed.size(), switch_off.size());
  std::vector<std::string> tail(run.executed.end() - 4, run.executed.end());
  EXPECT_EQ(tail, switch_off);
  std::vector<std::string> printed(run.executed.begin(), run.executed.end() - 4);
  EXPECT_EQ(printed, file_lines(prefix_file(), printed.size()));
  EXPECT_EQ(port_journal(dir, journal::JournalRead::whole).end, journal::PrintEnd::cancelled);
}

TEST_F(PrintEndToEnd, AHangUpDoesNotEndThePrint) {
  std::string during =
      "for i in $(seq 600); do [ \"$(wc -l <print.log)\" -gt 400 ] 2>/dev/null && break; sleep 0.1; done; "
      "kill -HUP $pid";
  PrintRun run = print_prefix(dir, "--heating-ms 200 --line-ms 1", "--log print.log", during);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.executed, file_lines(prefix_file(), prefix_lines));
}

TEST_F(PrintEndToEnd, APortHeldByAnotherProgramIsRefused) {
  struct Case {
    const char* name;
    std::string before;  // takes the port, leaves the holder's PID in holder.txt
  } const cases[] = {
      // A lock whose owner lives (the shell running the test).
      {"lock file",
       "printf '%10d\\n' $$ >\"locks/LCK..$(echo \"${port#/dev/}\" | tr / _)\"; echo $$ >holder.txt"},
      // What printer hosts do: flock() on the device, no lock file. The
      // holder lets go once the program has said its refusal.
      {"flock",
       "flock -n \"$port\" sh -c 'for i in $(seq 600); do [ -s errors.txt ] && break; "
       "sleep 0.05; done' & echo $! >holder.txt; "
       "for i in $(seq 200); do grep -q \" $(cat holder.txt) \" /proc/locks && break; sleep 0.05; done"},
  };
  for (const Case& c : cases) {
    TempDir run_dir;
    PrintRun run = print_prefix(run_dir, "", "", "", c.before + ";");
    const std::string holder = read_file(run_dir.file("holder.txt"));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.errors.find("est déjà utilisé par un autre programme, le processus " +
                              holder.substr(0, holder.find('\n'))),
              std::string::npos)
        << c.name << ": " << run.errors;
    EXPECT_TRUE(run.executed.empty()) << c.name;
  }
}

TEST_F(PrintEndToEnd, APrinterThatNeverAnswersIsNamed) {
  PrintRun run = print_prefix(dir, "--never-answer");
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("ne répond pas sur"), std::string::npos) << run.errors;
  EXPECT_TRUE(run.executed.empty());
}

}  // namespace
