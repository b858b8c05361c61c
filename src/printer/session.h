#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "printer/line_history.h"
#include "printer/move_tracker.h"
#include "printer/print_session.h"
#include "printer/printer_reply.h"
#include "printer/speed_factor.h"
#include "printer/temperature_requests.h"

// The state of one print between run_print's start and its outcome: what
// was sent under which number, what the printer has taken, and what the
// session waits for. Its parts are in session_*.cpp.
namespace printer::session {

using TimePoint = std::chrono::steady_clock::time_point;

enum class Stage { starting, printing, switching_off, finished };

class Session {
 public:
  Session(SerialLink& link, PrintLines& source, PrintControl& control, PrintObserver& observer,
          const PrintTimings& timings, const PrintClock& clock, const PortLabel& port)
      : link_(link), source_(source), control_(control), observer_(observer),
        timings_(timings), clock_(clock), port_(port), history_(timings.history_lines) {}

  PrintOutcome run();

 private:
  // Lines written and not yet acknowledged.
  std::uint64_t outstanding() const { return send_pos_ > acked_ ? send_pos_ - 1 - acked_ : 0; }
  bool in_heating_wait() const;
  void life() { last_life_ = clock_.now(); }
  void heard() { last_heard_ = last_life_ = clock_.now(); }

  // The host's own lines, outside the file (parking, reports, the speed
  // factor): each goes in order before the file's next line, numbered and
  // resent like the file's, never counted as one of its lines. They go
  // during a pause too.
  void send_own_line(std::string text);

  // Temperatures and the speed factor (session_reports.cpp).
  void note_for_reports(const PrinterReply& reply, std::string_view line);
  void ask_for_temperatures();
  void change_speed(PrintRequest request);
  // What gives the printer back as the print found it (the speed factor,
  // no auto-reports), each once.
  std::vector<std::string> restoring_lines();

  // Whether a line of |framed_bytes| may go now: one line in flight, or
  // with the firmware's free room in its oks as many as its command buffer
  // takes and their bytes under its receive buffer.
  bool may_send(std::size_t framed_bytes) const;
  std::size_t bytes_in_flight() const;
  // How long a silence the printer's state explains.
  std::chrono::milliseconds silence_allowed() const;
  void park();
  void unpark();
  void keep_motors_on();

  void new_line(std::string_view text, std::uint64_t file_line);
  void write_line(std::uint64_t number);
  void pump();
  void receive_lines();
  void on_line(std::string_view line);
  void on_ok(const PrinterReply& reply);
  void on_resend(std::uint64_t number);
  void acknowledge_up_to(std::uint64_t number);
  void roll_back_to(std::uint64_t number);
  void recover();
  void check_deadlines();
  TimePoint next_deadline() const;
  void poll_control();
  void report_progress();

  void write_sync();
  void fail(std::string message);
  void lose_link();
  void begin_switch_off(PrintResult result, std::string message);
  void finish_switch_off(bool confirmed);
  void finish(PrintResult result, std::string message);
  void note_stop_position();

  SerialLink& link_;
  PrintLines& source_;
  PrintControl& control_;
  PrintObserver& observer_;
  const PrintTimings& timings_;
  const PrintClock& clock_;
  const PortLabel& port_;

  Stage stage_ = Stage::starting;
  PrintOutcome outcome_;
  bool stop_noted_ = false;
  LineHistory history_;
  std::string received_;

  // Numbers: next_number_ is the next one a new line gets; send_pos_ the
  // next one written (below next_number_ while lines are sent again);
  // acked_ the last one the printer has taken.
  std::uint64_t next_number_ = 0;
  std::uint64_t send_pos_ = 0;
  std::uint64_t acked_ = 0;
  std::uint64_t in_flight_allowed_ = 1;
  std::deque<std::string> own_lines_;
  // The file's next line, read and waiting for room in flight.
  bool held_ = false;
  std::string held_text_;
  std::uint64_t held_file_line_ = 0;
  // From the last ok of the form "ok N<n> P<planner> B<buffer>": the free
  // command slots it gave, and the lines sent since.
  bool advanced_ok_ = false;
  std::uint64_t buffer_free_ = 0;
  std::uint64_t sent_since_ok_ = 0;
  MoveTracker tracker_;

  TimePoint start_deadline_{}, next_probe_{};
  bool sync_written_ = false;
  bool file_line_written_ = false;

  bool resend_active_ = false;
  bool resend_sent_ = false;
  std::uint64_t resend_target_ = 0;
  int resend_failures_ = 0;
  // Lines that were in flight behind the one asked for: the firmware
  // refuses each with the same request, which is then no new one.
  std::uint64_t stale_requests_ = 0;
  // Every write the printer has not answered yet, oldest first: an ok
  // answers one, "ok N<n>" every write up to n's first. Their bytes may
  // still stand in its receive buffer, whatever a resend request rewound.
  // Lines it drops unanswered (a flush after an error, a repeat) stay
  // until every line is acknowledged.
  struct Write {
    std::uint64_t number;
    std::size_t bytes;
  };
  std::deque<Write> writes_;
  std::size_t write_bytes_ = 0;
  void answer_writes(const PrinterReply& reply);
  void forget_writes();
  // Each resend request is followed by an ok that stands for the rejected
  // line, not for a good one.
  int slot_oks_owed_ = 0;
  // An error that named the last line taken, while its request is awaited.
  std::uint64_t implied_request_ = 0;

  // A line sent to get an answer after a silence: its ok stands for every
  // line before it too, since the firmware takes numbers only in order.
  bool probe_outstanding_ = false;
  int silence_tries_ = 0;
  TimePoint last_life_{}, last_recovery_{};
  // The printer's last reply of any kind (our writes aside).
  TimePoint last_heard_{};

  // A pause parks the nozzle once the lines in flight are taken.
  enum class Park { none, wanted, parked };
  Park park_ = Park::none;
  double parked_z_ = 0;
  AxisValue parked_x_, parked_y_, parked_feed_;
  bool parked_relative_moves_ = false, parked_relative_e_ = false;
  TimePoint next_motors_keepalive_{};

  TemperatureRequests temperature_requests_;
  SpeedFactor speed_;
  bool restored_ = false;

  PrintProgress progress_;
  bool source_done_ = false;

  // The switch-off after a cancel or a failure.
  std::vector<std::string> switch_off_commands_;
  std::size_t switch_off_next_ = 0;
  std::uint64_t switch_off_first_ = 0;
  std::uint64_t switch_off_sync_ = 0;
  bool switch_off_skipped_ = false;
  bool interrupting_heating_ = false;
  bool heating_told_ = false;
  TimePoint heating_grace_end_{};
};

}  // namespace printer::session
