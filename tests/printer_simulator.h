#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// A printer's firmware as a host meets it, in virtual time: numbered lines
// with checksums, M110, a resend request (and its ok) on a bad line, a
// repeat of the last line dropped silently, busy reports during long
// commands, M109/M190 answering only once hot with temperature reports
// meanwhile, the reset banner on open, a small receive buffer. It keeps the
// commands it executes, and can be made to fail in the ways printers do.
//
// Pure logic: the caller feeds bytes and moves the time (milliseconds),
// in-process through a SerialLink or on a pseudo-terminal (printer-sim).
namespace test_support {

// Each fault fires once, at the first arrival of the line with that number
// (0: never).
struct SimulatorFaults {
  std::uint64_t corrupt_line = 0;       // a byte of it is damaged on the way
  std::uint64_t resend_back_line = 0;   // rejected, and the next requests lost:
  int resend_back_lost = 3;             // the host is asked for it this many lines on
  std::uint64_t lost_ok_line = 0;       // executed, but its ok never comes
  std::uint64_t resend_burst_line = 0;  // rejected with several requests at once
  int resend_burst = 5;
  std::uint64_t garbage_reply_line = 0;  // corrupted replies around its ok
  std::uint64_t reset_line = 0;          // the board restarts as it arrives
  std::uint64_t fatal_line = 0;          // the firmware stops for good
  std::uint64_t disconnect_line = 0;     // the port goes away
  std::uint64_t silent_line = 0;         // from it on, nothing is answered
  std::uint64_t always_corrupt_line = 0;  // damaged at every arrival
  std::uint64_t stuck_line = 0;  // from it on no line is read; reports go on
  std::uint64_t long_line = 0;  // a long move: it takes long_line_ms
  std::uint64_t long_line_ms = 0;
  bool never_answer = false;
};

struct SimulatorSettings {
  bool resets_on_open = true;
  std::uint64_t reset_ms = 800;
  std::size_t receive_buffer = 128;  // bytes; more are lost
  std::size_t command_buffer = 4;    // commands read ahead
  std::uint64_t line_ms = 0;         // what an ordinary command takes
  std::uint64_t homing_ms = 3000;    // G28
  std::uint64_t heating_ms = 4000;   // M109/M190 until the target
  bool emergency_parser = true;      // M108 acts as soon as it arrives
  bool idle_wait = false;            // "wait" every second when idle
  bool advanced_ok = false;          // "ok N<n> P.. B.."
  bool auto_report = false;          // temperatures every second (M155 S1)
  SimulatorFaults faults;
};

class PrinterSimulator {
 public:
  static constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();

  explicit PrinterSimulator(const SimulatorSettings& settings);

  // The port is opened: a resetting board restarts.
  void open(std::uint64_t now_ms);
  void receive(std::string_view bytes, std::uint64_t now_ms);
  void advance_to(std::uint64_t now_ms);
  // When something happens next by itself (never: nothing).
  std::uint64_t next_event_ms() const;
  std::string take_output();
  bool disconnected() const { return disconnected_; }

  // Every command executed, in order, as the firmware read it.
  const std::vector<std::string>& executed() const { return executed_; }
  // The same, handed over: kept no longer.
  std::vector<std::string> take_executed() {
    std::vector<std::string> out;
    out.swap(executed_);
    return out;
  }

 private:
  struct Command {
    std::string text;
    std::uint64_t number = 0;
  };

  void read_commands();
  void read_line(std::string line);
  void reject(const char* error, bool lose_request);
  void start_next();
  void finish_current();
  void restart();
  void say(std::string_view line);
  std::string temperature_report() const;
  void update_temperatures();

  SimulatorSettings settings_;
  SimulatorFaults fired_{};  // faults already used (non-zero: fired)
  std::uint64_t now_ = 0;
  std::string output_;
  std::string receive_;
  std::deque<Command> queue_;
  bool executing_ = false;
  Command current_;
  std::uint64_t done_at_ = never;
  std::uint64_t next_report_ = never;
  bool heating_ = false;
  std::uint64_t last_number_ = 0;
  bool booting_ = false;
  std::uint64_t boot_done_ = never;
  bool dead_ = false;
  bool disconnected_ = false;
  bool silent_ = false;
  bool stuck_ = false;
  std::uint64_t next_auto_report_ = never;
  int lost_requests_ = 0;
  std::uint64_t next_wait_ = never;
  double nozzle_ = 20, nozzle_target_ = 0, bed_ = 20, bed_target_ = 0;
  double heat_from_ = 20;
  bool heating_bed_ = false;
  std::uint64_t heat_start_ = 0;
  std::vector<std::string> executed_;
};

}  // namespace test_support
