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
// meanwhile, the reset banner on open, a small receive buffer that loses
// what overflows it. It follows the nozzle's position (G0/G1, G90/G91,
// M82/M83, G92, G28), answers M114 and M115, and with a planner runs each
// move for its distance over its feed. It keeps the commands it executes,
// and can be made to fail in the ways printers do.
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
  std::uint64_t stray_request_line = 0;  // before its ok, "Resend: <it - stray_request_back>"
  int stray_request_back = 5;            // alone, as a garbled reply looks
  std::uint64_t doubled_request_line = 0;  // rejected, its request said twice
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
  bool advanced_ok = false;          // "ok N<n> P<planner free> B<buffer free>"
  bool auto_report = false;          // temperatures every second (M155 S1)
  bool auto_report_capable = true;   // M115: Cap:AUTOREPORT_TEMP:1, M155 works
  bool keepalive = true;             // "busy: processing" every 2 s while held
  // Moves the planner holds (0: none, a move is an ordinary command). A
  // move's ok comes once it is in the planner; the planner runs each for
  // its distance over its feed (scaled by M220).
  std::size_t planner_moves = 0;
  // Motors left idle this long are switched off and the position is lost
  // (0: never). Any command restarts the count, M84/M18 switch them off.
  std::uint64_t motor_idle_ms = 0;
  SimulatorFaults faults;
};

// Where the firmware believes the nozzle is.
struct SimulatedPosition {
  double x = 0, y = 0, z = 0, e = 0;
  double feed = 0;  // mm/min
  bool relative_moves = false, relative_e = false;
  bool operator==(const SimulatedPosition&) const = default;
};

// What the planner did: moves and their own time, the span from the
// first move's start to the last one's end (microseconds).
struct MotionRecord {
  std::uint64_t moves = 0;
  std::uint64_t move_us = 0;
  std::uint64_t first_start_us = 0, last_end_us = 0;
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
    positions_.clear();
    return out;
  }
  // The position after each executed command (parallel to executed()).
  const std::vector<SimulatedPosition>& positions() const { return positions_; }
  SimulatedPosition position() const { return position_; }
  const MotionRecord& motion() const { return motion_; }
  // Bytes that came while the receive buffer was full.
  std::uint64_t lost_bytes() const { return lost_bytes_; }
  // The motors were switched off by the idle timeout at some point.
  bool motors_timed_out() const { return motors_timed_out_; }
  // M220's factor, in percent.
  int speed_percent() const { return speed_percent_; }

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
  // Updates the position for a G0/G1/G92/G28; returns a move's time in
  // microseconds (0: not a move).
  std::uint64_t follow_position(const std::string& text);
  void report_position();
  void report_capabilities();
  void planner_step();
  void queue_move(std::uint64_t us);
  std::uint64_t planner_event_ms() const;
  std::string ok_line() const;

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
  std::vector<SimulatedPosition> positions_;

  SimulatedPosition position_;
  bool relative_moves_ = false, relative_e_ = false;
  double feed_mm_min_ = 1500;
  int speed_percent_ = 100;
  std::deque<std::uint64_t> planner_;  // queued moves' times (us), the head running
  std::uint64_t head_end_us_ = 0;
  std::uint64_t blocked_move_us_ = 0;  // a move waiting for room in the planner
  bool blocked_on_planner_ = false;
  MotionRecord motion_;
  std::uint64_t lost_bytes_ = 0;
  std::uint64_t auto_report_ms_ = 1000;
  bool motors_on_ = false;
  bool motors_timed_out_ = false;
  std::uint64_t last_command_ms_ = 0;
};

}  // namespace test_support
