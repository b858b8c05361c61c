// feed-bench: how well the print session keeps a printer fed, in virtual
// time. A simulated printer with a planner of 16 moves that runs each for
// its planned time (distance over feed), a command buffer of 4 and a
// receive buffer of 128 bytes that loses what overflows it, behind a link
// of fixed latency; the file is this program's own at 600 mm/min, where
// most moves are 0.04 mm (4 ms). For round trips of 2, 8 and 16 ms, with
// and without ADVANCED_OK: the print's time over its moves' own time, and
// whether the printer executed exactly the file's lines, no byte lost.
//
//   feed-bench [--lines N]   the file's first N lines (default 200000; 0: all)

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "printer/print_session.h"
#include "printer_simulator.h"
#include "simulated_printer.h"
#include "toolpath/generator.h"

namespace {

class MemoryLines final : public printer::PrintLines {
 public:
  explicit MemoryLines(const std::vector<std::string>& lines) : lines_(lines) {}
  std::uint64_t total_lines() const override { return lines_.size(); }
  printer::LineRead next(std::string_view& text, std::uint64_t& file_line) override {
    if (next_ == lines_.size()) return printer::LineRead::end;
    text = lines_[next_];
    file_line = ++next_;
    return printer::LineRead::line;
  }
  const std::string& error() const override { return error_; }

 private:
  const std::vector<std::string>& lines_;
  std::size_t next_ = 0;
  std::string error_;
};

class NoControl final : public printer::PrintControl {
 public:
  printer::PrintRequest take_request() override { return printer::PrintRequest::none; }
};

class QuietObserver final : public printer::PrintObserver {
 public:
  void progress(const printer::PrintProgress&) override {}
  void exchanged(printer::Direction, std::string_view) override {}
  void message(std::string_view) override {}
};

std::vector<std::string> file_at_600(std::size_t limit) {
  std::vector<std::string> out;
  toolpath::EnteredValues values;
  toolpath::set_field_text(values.calibration, "0");
  toolpath::set_field_text(values.temperature, "200");
  toolpath::set_field_text(values.speed, "600");
  auto keep = [&](const char* text, std::size_t length) {
    if (limit != 0 && out.size() == limit) return -1;
    std::string line(text, length);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    out.push_back(std::move(line));
    return 1;
  };
  toolpath::CallSink<decltype(keep)> sink(keep);
  toolpath::generate_program(values, sink);
  return out;
}

// The file's lines among what the printer executed, the host's own left
// out: true when they are the file's, in order, each once.
bool exact(const std::vector<std::string>& executed, const std::vector<std::string>& file) {
  std::size_t next = 0;
  for (const std::string& command : executed) {
    if (next < file.size() && command == file[next]) {
      ++next;
    } else if (command.rfind("M110", 0) != 0 && command != "M105") {
      return false;
    }
  }
  return next == file.size();
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t limit = 200000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--lines" && i + 1 < argc) {
      const char* text = argv[++i];
      if (std::from_chars(text, text + std::strlen(text), limit).ec != std::errc{}) limit = 200000;
    } else {
      std::fprintf(stderr, "usage: feed-bench [--lines N]\n");
      return 2;
    }
  }
  const std::vector<std::string> file = file_at_600(limit);
  std::printf("%zu lines of the file at 600 mm/min; planner 16, command buffer 4, receive buffer 128\n",
              file.size());
  std::printf("%-10s %-12s %10s %10s %8s %s\n", "round trip", "oks", "print s", "moves s", "ratio",
              "exact, bytes lost");
  bool all_good = true;
  for (const std::uint64_t round_trip_ms : {2, 8, 16}) {
    for (const bool advanced : {false, true}) {
      test_support::SimulatorSettings settings;
      settings.resets_on_open = true;
      settings.reset_ms = 500;
      settings.homing_ms = 100;
      settings.heating_ms = 100;
      settings.line_ms = 0;
      settings.planner_moves = 16;
      settings.command_buffer = 4;
      settings.receive_buffer = 128;
      settings.advanced_ok = advanced;
      test_support::PrinterSimulator simulator(settings);
      test_support::SimulatedPrinterLink link(simulator, 0, round_trip_ms / 2);
      MemoryLines lines(file);
      NoControl control;
      QuietObserver observer;
      printer::PrintTimings timings;
      const printer::PrintOutcome outcome =
          printer::run_print(link, lines, control, observer, timings, link, {"sim", 115200});
      const test_support::MotionRecord& motion = simulator.motion();
      const double print_s = static_cast<double>(motion.last_end_us - motion.first_start_us) / 1e6;
      const double moves_s = static_cast<double>(motion.move_us) / 1e6;
      const bool good = outcome.result == printer::PrintResult::printed &&
                        exact(simulator.executed(), file) && simulator.lost_bytes() == 0;
      all_good = all_good && good;
      std::printf("%7llu ms %-12s %10.1f %10.1f %8.3f %s, %llu\n",
                  static_cast<unsigned long long>(round_trip_ms), advanced ? "ADVANCED_OK" : "plain",
                  print_s, moves_s, moves_s > 0 ? print_s / moves_s : 0.0, good ? "yes" : "NO",
                  static_cast<unsigned long long>(simulator.lost_bytes()));
    }
  }
  return all_good ? 0 : 1;
}
