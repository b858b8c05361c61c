/*
 * Runs whole prints against a simulated printer in the same process and compares what that printer
 * executed with the file that was sent. A table of faults drives one parameterised test, and
 * separate tests pin down counts, times and the moves of a pause. In each run the simulator takes
 * its settings first, then the link, the observer and the scripted control are built one on
 * another. run_print gets the link both as port and as clock, so minutes of heating pass in
 * simulated time. Afterwards the checks read the observer's record of sent lines and the
 * simulator's list of executed commands.
 */
#include "printer/print_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "platform/display_text.h"
#include "printer/file_lines.h"
#include "sha256.h"
#include "simulated_printer.h"
#include "test_support.h"
#include "text/latin1_literal.h"
#include "toolpath/generator.h"

namespace {

using printer::PrintRequest;
using printer::PrintResult;
using test_support::PrinterSimulator;
using test_support::ScriptedControl;
using test_support::SimulatorSettings;

// The heating and the first layers of the program's own file for the usual
// values: what goes wrong at the start of a print and in the middle of a
// layer happens in it.
constexpr std::size_t prefix_lines = 12000;

// Generated on the first call and kept, since the table's cases and the small runs read the same
// lines. The reference stays valid until the program ends.
const std::vector<std::string>& known_prefix() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    toolpath::EnteredValues values;
    toolpath::set_field_text(values.calibration, "0");
    toolpath::set_field_text(values.temperature, "200");
    toolpath::set_field_text(values.speed, "230");
    auto keep = [&](const char* text, std::size_t length) {
      // Each call is taken as one line: a single trailing line feed is dropped, and once 12000
      // lines are held the answer is -1 and nothing more is stored.
      if (out.size() == prefix_lines) return -1;
      std::string line(text, length);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      out.push_back(std::move(line));
      return 1;
    };
    toolpath::CallSink<decltype(keep)> sink(keep);
    toolpath::generate_program(values, sink);
    return out;
  }();
  return lines;
}

// A line feed goes in after each line so that the boundaries count: "ab", "c" and "a", "bc" give
// different digests. A count beyond the end stops at the last line.
std::string digest(const std::vector<std::string>& lines, std::size_t count) {
  test_support::Sha256 sha;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
    sha.update(lines[i].data(), lines[i].size());
    sha.update("\n", 1);
  }
  return sha.hex_digest();
}

// The host's own lines: line numbers, probes, and the pause's moves (their
// feeds are none of the file's, whose moves all give F600 first).
// What the host asks to keep temperatures fresh and to set the speed.
bool is_report_line(const std::string& command) {
  return command == "M105" || command == "M115" || command.rfind("M155 S", 0) == 0 ||
         command.rfind("M220 S", 0) == 0;
}

bool is_host_line(const std::string& command) {
  if (command.rfind("M110", 0) == 0 || is_report_line(command)) return true;
  for (const char* own : {"G90", "G91", "M82", "M83", "M17"})
    if (command == own) return true;
  if (command.rfind("G1 ", 0) != 0) return false;
  // A lone feed has no second space and an F at index 3. For the bare text "G1 " index 3 is the
  // string's terminating zero, so the read stays within bounds.
  if (command.find(' ', 3) == std::string::npos && command[3] == 'F') return true;  // "G1 F600"
  // The feed must end the command: "G1 Z2.300 F300" is the host's, while "G1 F900 X10.500 E0.020"
  // is the file's. Files written for these tests must therefore not end a move with one of these
  // feeds.
  for (const char* feed : {" F300", " F1800", " F3000"})
    if (command.size() > std::strlen(feed) &&
        command.compare(command.size() - std::strlen(feed), std::string::npos, feed) == 0)
      return true;
  return false;
}

// Compared in this order with what follows the file's lines. The M110 before it and the M155 S0
// after it do not show up there, because is_host_line drops them.
const std::vector<std::string> switch_off = {"M104 S0", "M140 S0", "M107", "M84"};

struct Executed {
  std::size_t file_lines = 0;  // the file's lines executed, in order, each once
  std::vector<std::string> after;  // what the printer executed after them
};

// Splits what the printer executed, less the host's own lines between the
// file's, into the longest prefix of the file and what follows it.
Executed split_executed(const std::vector<std::string>& executed,
                        const std::vector<std::string>& file) {
  std::vector<std::string> commands;
  std::size_t matched = 0;
  for (const std::string& command : executed) {
    // The file is tried first, so a G90 that is the file's next line counts as the file's; at
    // another place the same command is taken for the host's and dropped.
    if (matched < file.size() && command == file[matched]) {
      ++matched;
    } else if (is_host_line(command)) {
      continue;
    } else {
      // No later command can match the file any more. A move of the file executed twice or out of
      // turn thus stays in the list and ends up in |after|, where the caller's comparison shows
      // it.
      matched = file.size();  // the file's prefix is over
    }
    commands.push_back(command);
  }
  Executed result;
  // Counts the prefix again from the start, since |matched| may have been forced to the file's
  // size. With file lines A, B, C and commands A, B, M104 S0 the count is 2 and |after| holds M104
  // S0.
  while (result.file_lines < commands.size() && result.file_lines < file.size() &&
         commands[result.file_lines] == file[result.file_lines])
    ++result.file_lines;
  result.after.assign(commands.begin() + static_cast<long>(result.file_lines), commands.end());
  // The digests say it again over the whole sequences.
  std::vector<std::string> head(commands.begin(),
                                commands.begin() + static_cast<long>(result.file_lines));
  EXPECT_EQ(digest(head, head.size()), digest(file, result.file_lines));
  return result;
}

// heating_break is the switch_off sequence with an M108 before it; none means that nothing may
// follow the file's lines.
enum class Tail { none, switch_off, heating_break };

// The default of FaultCase::setup, so that the test can call the pointer without looking for null.
void usual(SimulatorSettings&, printer::PrintTimings&) {}

// A case names only what differs from a clean print of the usual printer.
struct FaultCase {
  // The table fills these fields with designated initialisers, which must follow the order of
  // declaration here. The name also becomes part of the test's name.
  const char* name;
  void (*setup)(SimulatorSettings&, printer::PrintTimings&) = usual;
  std::vector<ScriptedControl::Step> steps = {};
  // Has no default of its own: a case that left it out would get printed, the first enumerator.
  PrintResult result;
  // Left empty, it demands an empty message; it does not skip the check.
  const char* message_part = "";  // in the outcome's message (ISO-8859-1)
  Tail tail = Tail::none;         // what the printer executed after the file's lines
  // False together with an expected tail lets that tail stop partway, as the printer may have
  // executed only some of it.
  bool switched_off = false;
  const char* told = "";  // among the messages shown during the print
  // Replies were lost for good: oks of rejected lines counted as taken.
  bool acknowledged_unexecuted = false;
  std::uint64_t one_way_ms = 0;  // the link's latency each way
  // The printer asks several times for one line that was sent once: the
  // host cannot tell, and its copies may overflow the receive buffer.
  bool copies_may_overflow = false;
  // The longest time between two lines sent once the heating is over
  // (0: not checked): how long the fault made the host stand still.
  std::uint64_t standstill_under_ms = 0;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name and not
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

class PrintFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PrintFaults, ExecutesTheFileInOrderOnceOrStopsAsItSays) {
  const FaultCase& c = GetParam();
  test_support::TempDir dir;
  const std::string path = dir.file("prefix.g");
  {
    std::string bytes;
    for (const std::string& line : known_prefix()) bytes += line + "\n";
    test_support::write_file(path, bytes);
  }
  printer::FileLines source;
  std::string error;
  ASSERT_TRUE(source.open(path, printer::LineRules::verbatim, error)) << error;
  ASSERT_EQ(source.total_lines(), prefix_lines);

  SimulatorSettings settings;
  // Set before setup() runs, so that a case can replace it, as in_flight does with 0.
  settings.line_ms = 1;
  printer::PrintTimings timings;
  c.setup(settings, timings);
  // Built only now because it takes the settings as the case left them.
  PrinterSimulator simulator(settings);
  test_support::SimulatedPrinterLink link(simulator, 7, c.one_way_ms);
  test_support::RecordingObserver observer(link);
  ScriptedControl control(observer, link, c.steps);
  const printer::PortLabel port{"/dev/ttyUSB0", 115200};

  // The link is passed a second time as the clock, so the session measures its waits in the
  // simulator's time.
  const printer::PrintOutcome outcome =
      printer::run_print(link, source, control, observer, timings, link, port);

  EXPECT_EQ(outcome.result, c.result) << outcome.message;
  if (c.message_part[0] != '\0') {
    // The table's texts are ISO-8859-1 bytes, so the message is brought to the same form before
    // the search.
    const std::string shown = platform::display_as_latin1(outcome.message);
    EXPECT_NE(shown.find(c.message_part), std::string::npos) << shown;
  } else {
    EXPECT_EQ(outcome.message, "");
  }
  EXPECT_EQ(outcome.switched_off, c.switched_off) << outcome.message;

  const Executed executed = split_executed(simulator.executed(), known_prefix());
  if (c.result == PrintResult::printed) {
    EXPECT_EQ(executed.file_lines, prefix_lines);
    EXPECT_EQ(outcome.acknowledged_lines, prefix_lines);
  } else {
    // Acknowledged lines were executed; at most the one in flight more.
    if (!c.acknowledged_unexecuted) {
      // An ok normally proves that the line was executed, so the host may not claim more lines
      // than the printer did. The exception is a case whose rejected lines had their oks counted
      // as taken.
      EXPECT_LE(outcome.acknowledged_lines, executed.file_lines);
    }
    // The printer may be one line ahead, when it executed a line whose ok the host had not
    // counted. An outcome with 5000 acknowledged lines allows at most 5001 executed ones.
    EXPECT_LE(executed.file_lines, outcome.acknowledged_lines + 1);
    // The file's lines are its lines in order here: where it stopped is the
    // last one acknowledged or the one after it.
    EXPECT_EQ(outcome.last_acknowledged_file_line, outcome.acknowledged_lines);
    EXPECT_GE(outcome.stopped_at_file_line, outcome.last_acknowledged_file_line);
    EXPECT_LE(outcome.stopped_at_file_line, outcome.last_acknowledged_file_line + 1);
  }
  if (!c.copies_may_overflow) {
    // Zero shows that the host kept the lines in flight within the printer's receive buffer.
    EXPECT_EQ(simulator.lost_bytes(), 0u);
  }
  if (c.standstill_under_ms != 0) {
    std::uint64_t longest = 0;
    for (std::size_t i = 200; i < observer.sent_at_ms.size(); ++i)
      longest = std::max(longest, observer.sent_at_ms[i] - observer.sent_at_ms[i - 1]);
    EXPECT_LT(longest, c.standstill_under_ms);
  }
  if (c.told[0] != '\0') {
    bool told = false;
    for (const std::string& m : observer.messages) told = told || m.find(c.told) != std::string::npos;
    EXPECT_TRUE(told) << c.told;
  }
  // No line of the file goes out between a pause and the resume that
  // follows it.
  for (std::size_t step = 0; step + 1 < c.steps.size(); ++step) {
    // Only a pause directly followed by a resume is looked at; a pause that ends in a cancel has
    // no resume to close the interval.
    if (c.steps[step].request != PrintRequest::pause ||
        c.steps[step + 1].request != PrintRequest::resume)
      continue;
    // Both steps must have been carried out, or the two times read next would not exist.
    ASSERT_GT(control.done_at_ms.size(), step + 1);
    const std::uint64_t paused = control.done_at_ms[step], resumed = control.done_at_ms[step + 1];
    for (std::size_t i = 0; i < observer.sent_at_ms.size(); ++i) {
      const std::string& sent = observer.sent[i];
      const std::size_t space = sent.find(' ');
      // Strips the number and the checksum: in "N0 M110 N0*125" the space is at 2 and the star at
      // 10, so 7 characters from index 3 give "M110 N0".
      const std::string text = sent.substr(space + 1, sent.rfind('*') - space - 1);
      // Both comparisons are strict, because a line stamped with the same millisecond as the
      // request may have gone out just before the pause or just after the resume.
      EXPECT_FALSE(observer.sent_at_ms[i] > paused && observer.sent_at_ms[i] < resumed &&
                   !is_host_line(text))
          << sent << " sent during the pause";
    }
  }
  std::vector<std::string> expected_tail;
  if (c.tail == Tail::heating_break) expected_tail.push_back("M108");
  if (c.tail != Tail::none) expected_tail.insert(expected_tail.end(), switch_off.begin(), switch_off.end());
  // A confirmed switch-off must show the entire sequence, and a case without a tail must show
  // nothing at all.
  if (c.switched_off || c.tail == Tail::none) {
    EXPECT_EQ(executed.after, expected_tail);
  } else {
    // An unconfirmed switch-off may have gone partly through.
    ASSERT_LE(executed.after.size(), expected_tail.size());
    // This form of std::equal reads as many expected commands as |after| holds, which the size
    // assertion keeps within range. M104 S0 alone passes as a beginning of the sequence; M140 S0
    // alone does not.
    EXPECT_TRUE(std::equal(executed.after.begin(), executed.after.end(), expected_tail.begin()));
  }
}

constexpr std::uint64_t minute_ms = 60 * 1000;

// A firmware with ADVANCED_OK, the planner of most boards, moves at their
// feed.
void in_flight(SimulatorSettings& s, printer::PrintTimings&) {
  s.advanced_ok = true;
  s.planner_moves = 16;
  // Replaces the 1 ms per line the test sets, so that the pace comes from the moves in the
  // planner.
  s.line_ms = 0;
}

const FaultCase fault_cases[] = {
    {.name = "clean", .result = PrintResult::printed},
    {.name = "board_without_reset",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.resets_on_open = false; },
     .result = PrintResult::printed},
    {.name = "slow_reset",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.reset_ms = 4500; },
     .result = PrintResult::printed},
    {.name = "corrupted_byte",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.corrupt_line = 500; },
     .result = PrintResult::printed,
     .standstill_under_ms = 1000},
    {.name = "resend_several_lines_back",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings&) {
           s.faults.resend_back_line = 700;
           s.faults.resend_back_lost = 4;
         },
     .result = PrintResult::printed},
    {.name = "lost_ok",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.lost_ok_line = 900; },
     .result = PrintResult::printed,
     .standstill_under_ms = 5000},
    {.name = "lost_ok_seen_by_wait",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings&) {
           s.faults.lost_ok_line = 900;
           // With idle_wait the host learns of the lost ok sooner: the PrintRules tests allow the
           // probe 2 seconds here, against 5 without it.
           s.idle_wait = true;
         },
     .result = PrintResult::printed},
    {.name = "burst_of_resend_requests",
     .setup = [](SimulatorSettings& s,
                 printer::PrintTimings&) { s.faults.resend_burst_line = 1100; },
     .result = PrintResult::printed,
     .copies_may_overflow = true},
    {.name = "corrupted_replies",
     .setup = [](SimulatorSettings& s,
                 printer::PrintTimings&) { s.faults.garbage_reply_line = 1300; },
     .result = PrintResult::printed},
    {.name = "advanced_ok",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.advanced_ok = true; },
     .result = PrintResult::printed},
    {.name = "heating_longer_than_the_silence",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.heating_ms = 4 * minute_ms; },
     .result = PrintResult::printed},
    {.name = "move_longer_than_the_silence",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings&) {
           s.faults.long_line = 2000;
           // Two minutes spent on a single line; the case expects a whole print, so the host may
           // not take this quiet for a dead printer.
           s.faults.long_line_ms = 2 * minute_ms;
         },
     .result = PrintResult::printed},
    {.name = "short_history_still_enough",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings& t) {
           // Eight lines are enough for what this fault asks back. request_outside_the_history
           // meets the same fault with two lines of history and has to give up.
           t.history_lines = 8;
           s.faults.resend_back_line = 2000;
         },
     .result = PrintResult::printed},
    {.name = "stray_request_for_a_line_taken",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.stray_request_line = 1500; },
     .result = PrintResult::printed,
     .standstill_under_ms = 1000},
    {.name = "stray_request_for_the_line_before",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings&) {
           s.faults.stray_request_line = 1500;
           s.faults.stray_request_back = 1;
         },
     .result = PrintResult::printed,
     .standstill_under_ms = 5000},
    {.name = "request_said_twice",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.doubled_request_line = 1500; },
     .result = PrintResult::printed,
     .standstill_under_ms = 5000},
    // Several lines in flight: every fault again behind a link of 4 ms
    // each way, with a planner.
    {.name = "in_flight_clean",
     .setup = in_flight,
     .result = PrintResult::printed,
     .one_way_ms = 4},
    {.name = "in_flight_corrupted_byte",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       s.faults.corrupt_line = 500;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4,
     .standstill_under_ms = 1000},
    {.name = "in_flight_resend_several_lines_back",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       s.faults.resend_back_line = 700;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4},
    {.name = "in_flight_lost_ok",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       s.faults.lost_ok_line = 900;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4,
     .standstill_under_ms = 5000},
    {.name = "in_flight_burst_of_requests",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       s.faults.resend_burst_line = 1100;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4},
    {.name = "in_flight_corrupted_replies",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       s.faults.garbage_reply_line = 1300;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4},
    {.name = "in_flight_stray_request",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       s.faults.stray_request_line = 1500;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4,
     .standstill_under_ms = 5000},
    {.name = "in_flight_request_said_twice",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       s.faults.doubled_request_line = 1500;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4,
     .standstill_under_ms = 5000},
    {.name = "in_flight_small_receive_buffer",
     .setup = [](SimulatorSettings& s, printer::PrintTimings& t) {
       in_flight(s, t);
       // The host goes by the figure in its timings and not by the simulator's, so both change
       // together. With copies_may_overflow left false, no byte may be lost even at 64.
       s.receive_buffer = t.receive_buffer_bytes = 64;
     },
     .result = PrintResult::printed,
     .one_way_ms = 4},
    {.name = "in_flight_pause_mid_layer",
     .setup = in_flight,
     .steps = {{.request = PrintRequest::pause, .after_acknowledged = 3000},
               {.request = PrintRequest::resume, .after_ms = 2 * minute_ms}},
     .result = PrintResult::printed,
     .one_way_ms = 4},
    {.name = "in_flight_cancel_mid_layer",
     .setup = in_flight,
     .steps = {{.request = PrintRequest::cancel, .after_acknowledged = 5000}},
     .result = PrintResult::cancelled,
     .message_part = "annulée à la ligne"_latin1,
     .tail = Tail::switch_off,
     .switched_off = true,
     .one_way_ms = 4},
    {.name = "reset_mid_print",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.reset_line = 3000; },
     .result = PrintResult::failed,
     .message_part = "redémarré"_latin1,
     .tail = Tail::switch_off,
     .switched_off = true},
    {.name = "fatal_error",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.fatal_line = 3000; },
     .result = PrintResult::failed,
     .message_part = "Thermal Runaway"},
    {.name = "disconnect",
     .setup = [](SimulatorSettings& s,
                 printer::PrintTimings&) { s.faults.disconnect_line = 3000; },
     .result = PrintResult::failed,
     .message_part = "liaison perdue avec l'imprimante sur /dev/ttyUSB0 à la ligne"_latin1},
    {.name = "never_answers",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.never_answer = true; },
     .result = PrintResult::failed,
     .message_part = "l'imprimante ne répond pas sur /dev/ttyUSB0 à 115200 bauds"_latin1},
    {.name = "stops_answering",
     .setup = [](SimulatorSettings& s, printer::PrintTimings&) { s.faults.silent_line = 3000; },
     .result = PrintResult::failed,
     .message_part = "l'imprimante ne répond plus"_latin1,
     .tail = Tail::switch_off},
    {.name = "stuck_printer_still_reporting_temperatures",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings&) {
           // Temperature reports keep arriving while the line in flight gets no ok. They must not
           // count as an answer to it, or the host would wait for ever.
           s.auto_report = true;
           s.faults.stuck_line = 3000;
         },
     .result = PrintResult::failed,
     .message_part = "l'imprimante ne répond plus"_latin1},
    {.name = "request_outside_the_history",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings& t) {
           // Two lines do not reach back to the line asked for, so the host cannot supply it.
           // Lines it had counted as acknowledged were then not executed, which is why
           // acknowledged_unexecuted is set.
           t.history_lines = 2;
           s.faults.resend_back_line = 2000;
         },
     .result = PrintResult::failed,
     .message_part = "l'imprimante ne répond plus"_latin1,
     .tail = Tail::switch_off,
     .switched_off = true,
     .acknowledged_unexecuted = true},
    {.name = "line_refused_again_and_again",
     .setup = [](SimulatorSettings& s,
                 printer::PrintTimings&) { s.faults.always_corrupt_line = 3000; },
     .result = PrintResult::failed,
     .message_part = "refusée 10 fois de suite"_latin1,
     .tail = Tail::switch_off,
     .switched_off = true},
    {.name = "cancel_before_the_first_line",
     .steps = {{.request = PrintRequest::cancel, .after_ms = 100}},
     .result = PrintResult::cancelled,
     .message_part = "annulée avant la première ligne"_latin1},
    {.name = "cancel_in_the_heating_wait",
     .steps = {{.request = PrintRequest::cancel, .in_heating_wait = true}},
     .result = PrintResult::cancelled,
     .message_part = "annulée à la ligne"_latin1,
     .tail = Tail::heating_break,
     .switched_off = true},
    {.name = "cancel_in_a_heating_wait_that_reads_no_line",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings&) {
           // Without an emergency parser the M108 is not read during the wait, so it cannot cut
           // the heating short. It is executed with the switch-off once the minute is over, and
           // the user is told of the delay meanwhile.
           s.emergency_parser = false;
           s.heating_ms = minute_ms;
         },
     .steps = {{.request = PrintRequest::cancel, .in_heating_wait = true}},
     .result = PrintResult::cancelled,
     .message_part = "annulée à la ligne"_latin1,
     .tail = Tail::heating_break,
     .switched_off = true,
     .told = "le chauffage s'arrêtera à la fin de l'attente"_latin1},
    {.name = "cancel_again_while_the_heater_waits",
     .setup =
         [](SimulatorSettings& s, printer::PrintTimings&) {
           s.emergency_parser = false;
           // Ten minutes outlast the second cancel, which makes the host stop waiting for the
           // confirmation. The outcome then says that the switch-off was not confirmed, and the
           // printer may have executed any first part of the tail.
           s.heating_ms = 10 * minute_ms;
         },
     .steps = {{.request = PrintRequest::cancel, .in_heating_wait = true},
               {.request = PrintRequest::cancel, .after_ms = 20000}},
     .result = PrintResult::cancelled,
     .message_part = "n'a pas confirmé l'arrêt du chauffage"_latin1,
     .tail = Tail::heating_break},
    {.name = "cancel_mid_layer",
     .steps = {{.request = PrintRequest::cancel, .after_acknowledged = 5000}},
     .result = PrintResult::cancelled,
     .message_part = "annulée à la ligne"_latin1,
     .tail = Tail::switch_off,
     .switched_off = true},
    {.name = "cancel_while_paused",
     .steps = {{.request = PrintRequest::pause, .after_acknowledged = 4000},
               {.request = PrintRequest::cancel, .after_ms = minute_ms}},
     .result = PrintResult::cancelled,
     .message_part = "annulée"_latin1,
     .tail = Tail::switch_off,
     .switched_off = true},
    {.name = "pause_before_the_first_line",
     .steps = {{.request = PrintRequest::pause, .after_ms = 10},
               {.request = PrintRequest::resume, .after_ms = 2 * minute_ms}},
     .result = PrintResult::printed},
    {.name = "pause_in_the_heating_wait",
     .steps = {{.request = PrintRequest::pause, .in_heating_wait = true},
               {.request = PrintRequest::resume, .after_ms = 2 * minute_ms}},
     .result = PrintResult::printed},
    {.name = "pause_mid_layer_twice",
     .steps = {{.request = PrintRequest::pause, .after_acknowledged = 3000},
               {.request = PrintRequest::resume, .after_ms = 2 * minute_ms},
               {.request = PrintRequest::pause, .after_acknowledged = 9000},
               {.request = PrintRequest::resume, .after_ms = 2 * minute_ms}},
     .result = PrintResult::printed},
};

INSTANTIATE_TEST_SUITE_P(Table, PrintFaults, ::testing::ValuesIn(fault_cases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           // GoogleTest needs names that are unique within the suite and made of
                           // letters, digits and underscores, so a new case must keep to that.
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// One print of the prefix's first lines, for the rules the table only
// shows through their result.
struct SmallRun {
  // The members are initialised in the order of their declaration, whatever the order written
  // here. simulator, link, observer and control must stay declared in that sequence, since each
  // takes an earlier one.
  explicit SmallRun(const SimulatorSettings& settings, std::vector<ScriptedControl::Step> steps = {})
      : simulator(settings), link(simulator), observer(link), control(observer, link, std::move(steps)) {}

  printer::PrintOutcome run(std::size_t lines = 300, std::size_t lines_once_open = 0) {
    test_support::write_file(dir.file("small.g"), text_of(lines));
    std::string error;
    EXPECT_TRUE(source.open(dir.file("small.g"), printer::LineRules::verbatim, error)) << error;
    // Rewrites the file after open() has counted its lines, so the reader finds a different file
    // from the one it announced.
    if (lines_once_open != 0) test_support::write_file(dir.file("small.g"), text_of(lines_once_open));
    return printer::run_print(link, source, control, observer, timings, link, {"COM3", 250000});
  }
  static std::string text_of(std::size_t lines) {
    std::string bytes;
    // Indexes the prefix directly, so |lines| may not exceed prefix_lines.
    for (std::size_t i = 0; i < lines; ++i) bytes += known_prefix()[i] + "\n";
    return bytes;
  }
  std::size_t sent_reports() const {
    std::size_t n = 0;
    for (const std::string& line : observer.sent) {
      const std::size_t space = line.find(' '), star = line.rfind('*');
      // Adds one when the text between the number and the checksum is a report line. A line
      // without a space, or without a star after it, counts as none, and the test on star > space
      // keeps the length from wrapping.
      n += space != std::string::npos && star != std::string::npos && star > space &&
           is_report_line(line.substr(space + 1, star - space - 1));
    }
    return n;
  }
  // The part may stand anywhere in the line, so callers give a number with its space: "N100 " does
  // not match N1000.
  std::size_t sent_count(const std::string& part) const {
    std::size_t n = 0;
    for (const std::string& line : observer.sent) n += line.find(part) != std::string::npos;
    return n;
  }

  test_support::TempDir dir;
  printer::FileLines source;
  printer::PrintTimings timings;
  PrinterSimulator simulator;
  test_support::SimulatedPrinterLink link;
  test_support::RecordingObserver observer;
  ScriptedControl control;
};

// A short reset and heating, for tests that look at exact counts and times.
SimulatorSettings instant() {
  SimulatorSettings s;
  s.reset_ms = 500;
  s.heating_ms = 2000;
  return s;
}

TEST(PrintRules, RequestsThatCameBeforeOurResendAreOneRequest) {
  SimulatorSettings settings = instant();
  settings.faults.resend_burst_line = 100;
  SmallRun run(settings);  // the whole burst arrives at once
  EXPECT_EQ(run.run().result, PrintResult::printed);
  // The original and a single resent copy, however many requests the burst held.
  EXPECT_EQ(run.sent_count("N100 "), 2u);
  EXPECT_EQ(run.observer.sent.size() - run.sent_reports(), 300u + 2);
}

TEST(PrintRules, ALostOkIsRecoveredByANumberedM105WithinFiveSeconds) {
  SimulatorSettings settings = instant();
  settings.faults.lost_ok_line = 100;
  SmallRun run(settings);
  EXPECT_EQ(run.run().result, PrintResult::printed);
  ASSERT_EQ(run.sent_count("M105"), 1u);
  // The assertion on the count guarantees that an M105 was sent, so the search below ends within
  // the list.
  std::size_t probe = 0;
  while (run.observer.sent[probe].find("M105") == std::string::npos) ++probe;
  EXPECT_EQ(run.observer.sent[probe].rfind("N101 M105*", 0), 0u) << run.observer.sent[probe];
  EXPECT_LT(run.observer.sent_at_ms[probe] - run.observer.sent_at_ms[probe - 1], 5000u);
}

TEST(PrintRules, APrinterGoneSilentIsNamedWithinAMinute) {
  SimulatorSettings settings = instant();
  settings.faults.silent_line = 100;
  SmallRun run(settings);
  const printer::PrintOutcome outcome = run.run();
  EXPECT_EQ(outcome.result, PrintResult::failed);
  EXPECT_NE(outcome.message.find("ne répond plus"_latin1), std::string::npos) << outcome.message;
  // The switch-off's first line says when the printer was given up.
  std::size_t last_line = 0, switch_off = 0;
  for (std::size_t i = 0; i < run.observer.sent.size(); ++i) {
    if (run.observer.sent[i].rfind("N100 ", 0) == 0) last_line = i;
    // Keeps the first M110 after index 0; the one at index 0 opens the print and would give a
    // false time.
    if (i > 0 && switch_off == 0 && run.observer.sent[i].find("M110") != std::string::npos) switch_off = i;
  }
  ASSERT_GT(switch_off, last_line);
  EXPECT_LT(run.observer.sent_at_ms[switch_off] - run.observer.sent_at_ms[last_line], 60000u);
}

TEST(PrintRules, WaitWithALineUnacknowledgedRecoversAtOnce) {
  SimulatorSettings settings = instant();
  settings.faults.lost_ok_line = 100;
  settings.idle_wait = true;
  SmallRun run(settings);
  EXPECT_EQ(run.run().result, PrintResult::printed);
  std::size_t probe = 0;
  while (run.observer.sent[probe].find("M105") == std::string::npos) ++probe;
  // The limit is well under the 5 seconds allowed when the printer says nothing, so the printer's
  // own "wait" must have set off the probe.
  EXPECT_LE(run.observer.sent_at_ms[probe] - run.observer.sent_at_ms[probe - 1], 2000u);
}

TEST(PrintRules, AHeatingWaitOutlastsTheSilenceAndShowsTheTemperature) {
  SimulatorSettings settings = instant();
  settings.heating_ms = 10 * 60 * 1000;
  SmallRun run(settings);
  EXPECT_EQ(run.run().result, PrintResult::printed);
  // The temperatures come from what the printer says of itself while it heats; a probe would mean
  // that the host had taken the wait for a silence.
  EXPECT_EQ(run.sent_count("M105"), 0u);
  EXPECT_TRUE(run.observer.saw_heating_wait);
  EXPECT_TRUE(run.observer.saw_temperature);
  // Shows that the ten minutes really passed on the simulated clock and that the heating was not
  // skipped.
  EXPECT_GE(run.link.now_ms(), 10u * 60 * 1000);
}

TEST(PrintRules, TheBoardIsProbedWhenItPrintsNoBanner) {
  SimulatorSettings settings = instant();
  settings.resets_on_open = false;
  SmallRun run(settings);
  EXPECT_EQ(run.run().result, PrintResult::printed);
  ASSERT_FALSE(run.observer.sent.empty());
  // The checksum is the exclusive or of the bytes before the star. The two N, the two spaces and
  // the two 1 cancel out, and of the three 0 one is left: 77 for M with 48 for 0 gives 125.
  EXPECT_EQ(run.observer.sent[0], "N0 M110 N0*125");
  EXPECT_EQ(run.observer.sent_at_ms[0], 3000u);  // after the banner's wait
}

TEST(PrintRules, NeverAnsweringStopsAfterTheProbesWithThePortAndRate) {
  SimulatorSettings settings = instant();
  settings.faults.never_answer = true;
  SmallRun run(settings);
  const printer::PrintOutcome outcome = run.run();
  EXPECT_TRUE(outcome.never_answered);
  EXPECT_EQ(platform::display_as_latin1(outcome.message),
            "l'imprimante ne répond pas sur COM3 à 250000 bauds"_latin1);
  // The last probe goes out at 9 s and is given one more second before the print is abandoned.
  EXPECT_EQ(run.link.now_ms(), 10000u);
  EXPECT_EQ(run.sent_count("M110"), 4u);  // at 3, 5, 7 and 9 s
  EXPECT_TRUE(run.simulator.executed().empty());
}

TEST(PrintRules, AFileThatChangesDuringThePrintStopsItAndSwitchesOff) {
  SmallRun run(instant());
  // Opened with 300 lines, then cut to 120: the reader comes to the end 180 lines before the
  // announced total.
  const printer::PrintOutcome outcome = run.run(300, 120);
  EXPECT_EQ(outcome.result, PrintResult::failed);
  EXPECT_NE(outcome.message.find("a changé pendant l'impression"_latin1), std::string::npos)
      << outcome.message;
  EXPECT_TRUE(outcome.switched_off);
  const Executed executed = split_executed(run.simulator.executed(), known_prefix());
  // The 120 lines that were there are executed before the stop, and the switch-off follows them.
  EXPECT_EQ(executed.file_lines, 120u);
  EXPECT_EQ(executed.after, switch_off);
}

TEST(PrintRules, ALostOkInTheSwitchOffIsConfirmedByTheNextOneOnly) {
  // M115 and M155 S2 are lines 1 and 2; cancelled after the file's line
  // 100 (102): the switch-off is M110 (103), M104 S0 (104), M140 S0, M107,
  // M84 and the reports' M155 S0 (108).
  struct Case {
    std::uint64_t lost;
    bool confirmed;
  } const cases[] = {{104, true}, {108, false}};
  for (const Case& c : cases) {
    SimulatorSettings settings = instant();
    // An ok for a later number shows that the earlier lines were taken, so losing that of 104 is
    // made good by 105. Nothing follows 108, so its loss leaves the switch-off unconfirmed.
    settings.faults.lost_ok_line = c.lost;
    SmallRun run(settings, {{PrintRequest::cancel, 100}});
    const printer::PrintOutcome outcome = run.run();
    EXPECT_EQ(outcome.result, PrintResult::cancelled);
    EXPECT_EQ(outcome.switched_off, c.confirmed) << c.lost << ": " << outcome.message;
    const Executed executed = split_executed(run.simulator.executed(), known_prefix());
    EXPECT_EQ(executed.file_lines, 100u);
    // The printer executed the entire sequence in both cases; only what the host can be sure of
    // differs.
    EXPECT_EQ(executed.after, switch_off);
  }
}

}  // namespace

namespace {

// A print of |lines| written for the case, against |settings|.
struct LinesRun {
  // Here too the declaration order of the members decides: the link needs the simulator, the
  // observer the link, and the control both the observer and the link.
  LinesRun(const SimulatorSettings& settings, std::vector<ScriptedControl::Step> steps,
           std::uint64_t one_way_ms = 0)
      : simulator(settings), link(simulator, 0, one_way_ms), observer(link),
        control(observer, link, std::move(steps)) {}

  printer::PrintOutcome run(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    test_support::write_file(dir.file("lines.g"), bytes);
    std::string error;
    EXPECT_TRUE(source.open(dir.file("lines.g"), printer::LineRules::verbatim, error)) << error;
    return printer::run_print(link, source, control, observer, timings, link, {"COM3", 250000});
  }

  // The position after each of the file's lines, the host's own left out.
  std::vector<test_support::SimulatedPosition> file_positions(const std::vector<std::string>& lines) const {
    std::vector<test_support::SimulatedPosition> out;
    std::size_t next = 0;
    const auto& executed = simulator.executed();
    for (std::size_t i = 0; i < executed.size(); ++i) {
      // Relies on positions() having one entry for each executed command. A file line that was not
      // executed holds back those after it, so the result comes out shorter than |lines| and the
      // caller's size check fails.
      if (next < lines.size() && executed[i] == lines[next]) {
        out.push_back(simulator.positions()[i]);
        ++next;
      }
    }
    return out;
  }

  test_support::TempDir dir;
  printer::FileLines source;
  printer::PrintTimings timings;
  PrinterSimulator simulator;
  test_support::SimulatedPrinterLink link;
  test_support::RecordingObserver observer;
  ScriptedControl control;
};

std::string coordinate(double value) {
  // Three fixed decimals whatever the locale: 10.5 gives "10.500". As to_chars writes no
  // terminator, the string is cut at the pointer it returns.
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value,
                                           std::chars_format::fixed, 3).ptr);
}

// Moves over a layer at 0.3 mm, in the modes |modes| set, the feed given
// on every other line.
std::vector<std::string> layer_lines(const std::vector<std::string>& modes, bool relative) {
  // The start is always three lines, a number the pause test relies on. |modes| come after the
  // first move, so that X10.000 Y10.000 Z0.300 is read as an absolute position even when G91
  // follows.
  std::vector<std::string> lines = {"G28", "G90", "G1 F600 X10.000 Y10.000 Z0.300"};
  lines.insert(lines.end(), modes.begin(), modes.end());
  for (int i = 1; i <= 200; ++i) {
    // In absolute form the first line is X10.500 E0.020 and the last X110.000 E4.000; in relative
    // form each line repeats the same step. A pause that changed the position would shift the
    // lines after it.
    const std::string e = relative ? "0.020" : coordinate(0.02 * i);
    const std::string x = relative ? "0.500" : coordinate(10 + 0.5 * i);
    // Every other line leaves the feed as it was.
    lines.push_back(std::string(i % 2 ? "G1 F900" : "G1") + " X" + x + " E" + e);
  }
  return lines;
}

TEST(PrintPause, ParksOffThePartAndComesBackToWhereTheFileLeftThePrinter) {
  struct Case {
    const char* name;
    std::vector<std::string> modes;
    bool relative;
  } const cases[] = {
      {"absolute", {}, false},
      {"relative extrusion", {"M83"}, false},
      {"relative moves", {"G91"}, true},
  };
  constexpr std::uint64_t minute_ms = 60 * 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = layer_lines(c.modes, c.relative);
    SimulatorSettings settings = instant();
    settings.planner_moves = 16;
    // Shorter than the pause of five minutes, so the motors would time out unless the host does
    // something to keep them on.
    settings.motor_idle_ms = 2 * minute_ms;
    // The same file and settings without a pause give the reference positions.
    LinesRun straight(settings, {});
    ASSERT_EQ(straight.run(lines).result, PrintResult::printed);
    LinesRun paused(settings, {{.request = PrintRequest::pause, .after_acknowledged = 100},
                               {.request = PrintRequest::resume, .after_ms = 5 * minute_ms}});
    ASSERT_EQ(paused.run(lines).result, PrintResult::printed);

    // Every line of the file finds the printer as it would have without
    // the pause: position, extruder, feed and modes.
    const auto expected = straight.file_positions(lines);
    const auto got = paused.file_positions(lines);
    // Checked before the comparison, which reads both lists up to lines.size().
    ASSERT_EQ(got.size(), lines.size());
    ASSERT_EQ(expected.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << "after file line " << i + 1 << ": " << lines[i];

    // In between: lifted, never lower than the part, motors kept on.
    const auto& executed = paused.simulator.executed();
    const auto& positions = paused.simulator.positions();
    std::size_t file_seen = 0, own = 0;
    double part_z = 0;
    for (std::size_t i = 0; i < executed.size(); ++i) {
      if (file_seen < lines.size() && executed[i] == lines[file_seen]) {
        ++file_seen;
        // The height where the file left the nozzle; the host's moves that follow may not go below
        // it.
        part_z = positions[i].z;
        continue;
      }
      // Before the third file line there is no printing height to compare with.
      if (file_seen < 3) continue;  // the numbering at the start
      ++own;
      EXPECT_GE(positions[i].z, part_z) << executed[i];
    }
    // Without this count the loop would also pass if the pause had sent no move at all.
    EXPECT_GT(own, 5u);
    EXPECT_FALSE(paused.simulator.motors_timed_out());
    // The lift is 2 mm above the layer at 0.3 mm, given as an absolute height. The same text is
    // expected after the file's G91, so the host must have changed to absolute moves first.
    EXPECT_NE(std::find(executed.begin(), executed.end(), "G1 Z2.300 F300"), executed.end());
  }
}

TEST(PrintRules, LongMovesExplainASilenceWithoutKeepalive) {
  // 60 mm up and down at 60 mm/min behind a full planner: the printer
  // says nothing for about a minute while it works, and is not probed.
  std::vector<std::string> lines = {"G90", "G1 F600 X10.000 Y10.000 Z0.300"};
  // The height starts at 0.300 and alternates between 60.300 and 0.300, so each of the 20 moves
  // covers 60 mm and lasts one minute.
  for (int i = 0; i < 20; ++i) lines.push_back(i % 2 ? "G1 F60 Z0.300" : "G1 F60 Z60.300");
  // Forty short moves follow, more than the 16 the planner holds, so lines still have to wait for
  // room while the long moves are carried out.
  for (int i = 1; i <= 40; ++i) lines.push_back("G1 F600 X" + coordinate(10 + 0.5 * i));
  SimulatorSettings settings = instant();
  settings.planner_moves = 16;
  // Removes the printer's own signs of life, which leaves the time of the moves as the host's only
  // reason to go on waiting.
  settings.keepalive = false;
  LinesRun run(settings, {});
  ASSERT_EQ(run.run(lines).result, PrintResult::printed);
  // Twenty moves of one minute each: a shorter run would mean that the simulator had not spent the
  // time and the test had shown nothing.
  EXPECT_GT(run.link.now_ms(), 20u * 60 * 1000);
  for (const std::string& sent : run.observer.sent) EXPECT_EQ(sent.find("M105"), std::string::npos) << sent;
}

TEST(PrintPause, BeforeTheFirstMoveOnlyStopsSending) {
  const std::vector<std::string> lines = layer_lines({}, false);
  // One acknowledged line is G28, so no line has yet given a position the host could come back to.
  LinesRun run(instant(), {{.request = PrintRequest::pause, .after_acknowledged = 1},
                           {.request = PrintRequest::resume, .after_ms = 10000}});
  ASSERT_EQ(run.run(lines).result, PrintResult::printed);
  // Narrower than is_host_line on purpose: a G91, an M83 or a parking move would pass there, but
  // here it has to fail.
  for (const std::string& command : run.simulator.executed())
    EXPECT_TRUE(command.rfind("M110", 0) == 0 || is_report_line(command) ||
                std::find(lines.begin(), lines.end(), command) != lines.end())
        << command;
}

}  // namespace
