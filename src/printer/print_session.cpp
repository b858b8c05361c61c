#include "printer/print_session.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "printer/line_frame.h"
#include "printer/line_history.h"
#include "printer/print_messages.h"
#include "printer/printer_reply.h"

namespace printer {
namespace {

using TimePoint = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

// A reply line longer than this without its line feed is garbage; it is
// taken as a line so that the buffer stays small.
constexpr std::size_t longest_reply = 1024;

// The firmware gives no ok until the target is reached.
bool is_heating_wait(std::string_view text) {
  for (const std::string_view word : {"M109", "M190", "M116"}) {
    if (text.substr(0, word.size()) != word) continue;
    if (text.size() == word.size()) return true;
    const char after = text[word.size()];
    if (after < '0' || after > '9') return true;
  }
  return false;
}

enum class Stage { starting, printing, switching_off, finished };

class Session {
 public:
  Session(SerialLink& link, PrintLines& source, PrintControl& control, PrintObserver& observer,
          const PrintTimings& timings, const PrintClock& clock, const PortLabel& port)
      : link_(link), source_(source), control_(control), observer_(observer),
        timings_(timings), clock_(clock), port_(port), history_(timings.history_lines) {}

  PrintOutcome run();

 private:
  std::uint64_t outstanding() const { return send_pos_ - 1 - acked_; }
  bool in_heating_wait() const;
  void life() { last_life_ = clock_.now(); }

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
  void fail(std::string message, bool port_works);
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

  TimePoint start_deadline_{}, next_probe_{};
  bool sync_written_ = false;
  bool file_line_written_ = false;

  bool resend_active_ = false;
  bool resend_sent_ = false;
  std::uint64_t resend_target_ = 0;
  int resend_failures_ = 0;
  // Each resend request is followed by an ok that stands for the rejected
  // line, not for a good one.
  int slot_oks_owed_ = 0;

  // A line sent to get an answer after a silence: its ok stands for every
  // line before it too, since the firmware takes numbers only in order.
  bool probe_outstanding_ = false;
  int silence_tries_ = 0;
  TimePoint last_life_{}, last_recovery_{};

  PrintProgress progress_;
  bool source_done_ = false;

  // The switch-off after a cancel or a failure.
  std::vector<std::string> switch_off_commands_;
  std::size_t switch_off_next_ = 0;
  std::uint64_t switch_off_first_ = 0;
  std::uint64_t switch_off_sync_ = 0;
  bool interrupting_heating_ = false;
  bool heating_told_ = false;
  TimePoint heating_grace_end_{};
};

bool Session::in_heating_wait() const {
  if (stage_ == Stage::starting || outstanding() == 0) return false;
  const SentLine* oldest = history_.find(acked_ + 1);
  return oldest != nullptr && oldest->heating_wait;
}

void Session::new_line(std::string_view text, std::uint64_t file_line) {
  const std::uint64_t number = next_number_++;
  SentLine& line = history_.add(number);
  frame_line(number, text, line.framed);
  line.text_length = text.size();
  line.text_begin = line.framed.rfind('*') - text.size();
  line.framed.push_back('\n');
  line.file_line = file_line;
  line.heating_wait = is_heating_wait(text);
  if (file_line != 0) file_line_written_ = true;
  send_pos_ = number;
  write_line(number);
  ++send_pos_;
}

void Session::write_line(std::uint64_t number) {
  const SentLine* line = history_.find(number);
  if (line == nullptr) return;
  if (resend_active_ && number == resend_target_) resend_sent_ = true;
  observer_.exchanged(Direction::sent, line->without_line_feed());
  life();
  if (!link_.write_all(line->framed)) lose_link();
}

void Session::write_sync() {
  if (!sync_written_) {
    next_number_ = 0;
    new_line("M110 N0", 0);
    sync_written_ = true;
  } else {
    write_line(0);
  }
}

void Session::pump() {
  while (stage_ == Stage::printing || stage_ == Stage::switching_off) {
    if (slot_oks_owed_ > 0 || outstanding() >= in_flight_allowed_) return;
    if (send_pos_ < next_number_) {
      if (stage_ == Stage::printing || send_pos_ >= switch_off_first_) {
        write_line(send_pos_);
        ++send_pos_;
        continue;
      }
      // After a stop, lines the printer asked for again are not sent: the
      // switch-off's M110 sets its line number anew.
      if (outstanding() > 0) return;
      acked_ = next_number_ - 1;
      send_pos_ = next_number_;
    }
    if (stage_ == Stage::switching_off) {
      if (switch_off_next_ < switch_off_commands_.size()) {
        const std::uint64_t number = next_number_;
        if (switch_off_commands_[switch_off_next_].rfind("M110", 0) == 0) switch_off_sync_ = number;
        new_line(switch_off_commands_[switch_off_next_++], 0);
        continue;
      }
      if (outstanding() == 0) finish_switch_off(true);
      return;
    }
    if (progress_.paused) return;
    if (source_done_) {
      if (outstanding() == 0) finish(PrintResult::printed, {});
      return;
    }
    std::string_view text;
    std::uint64_t file_line = 0;
    switch (source_.next(text, file_line)) {
      case LineRead::line:
        new_line(text, file_line);
        break;
      case LineRead::end:
        source_done_ = true;
        break;
      case LineRead::failed:
        fail(source_.error(), true);
        return;
    }
  }
}

void Session::receive_lines() {
  std::size_t begin = 0;
  while (stage_ != Stage::finished) {
    const std::size_t end = received_.find('\n', begin);
    if (end == std::string::npos) break;
    std::string_view line(received_.data() + begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    begin = end + 1;
    if (!line.empty()) on_line(line);
  }
  received_.erase(0, std::min(begin, received_.size()));
  if (received_.size() > longest_reply && stage_ != Stage::finished) {
    const std::string garbage = std::move(received_);
    received_.clear();
    on_line(garbage);
  }
}

void Session::on_line(std::string_view line) {
  observer_.exchanged(Direction::received, line);
  const PrinterReply reply = read_reply(line);
  if (reply.has_temperatures) progress_.temperatures = reply.temperatures;
  switch (reply.kind) {
    case ReplyKind::ok:
      on_ok(reply);
      break;
    case ReplyKind::resend:
      on_resend(reply.number);
      break;
    case ReplyKind::busy:
    case ReplyKind::error:
      life();
      break;
    case ReplyKind::temperature:
      if (in_heating_wait()) life();
      report_progress();
      break;
    case ReplyKind::wait:
      // The idle printer's line: with a line unacknowledged, its ok was lost.
      if (stage_ != Stage::starting && outstanding() > 0 &&
          clock_.now() - last_recovery_ >= timings_.probe_interval)
        recover();
      break;
    case ReplyKind::start:
      if (stage_ == Stage::starting || (stage_ == Stage::printing && !file_line_written_)) {
        stage_ = Stage::starting;
        write_sync();
        next_probe_ = clock_.now() + timings_.probe_interval;
      } else if (stage_ == Stage::printing) {
        // The board has forgotten the line in flight: nothing answers it.
        note_stop_position();
        acked_ = send_pos_ - 1;
        slot_oks_owed_ = 0;
        fail(board_restarted_text(), true);
      }
      break;
    case ReplyKind::fatal:
      outcome_.printer_said = std::string(line);
      if (stage_ == Stage::switching_off) {
        finish_switch_off(false);
      } else if (stage_ == Stage::starting) {
        finish(PrintResult::failed, printer_stopped_text(line));
      } else {
        fail(printer_stopped_text(line), true);
      }
      break;
    case ReplyKind::other:
      break;
  }
}

void Session::on_ok(const PrinterReply& reply) {
  life();
  silence_tries_ = 0;
  if (stage_ == Stage::starting) {
    if (!sync_written_) return;
    stage_ = Stage::printing;
    acked_ = 0;
    send_pos_ = next_number_ = 1;
    report_progress();
    return;
  }
  if (slot_oks_owed_ > 0) {
    --slot_oks_owed_;
    return;
  }
  if (outstanding() == 0) return;
  std::uint64_t up_to = acked_ + 1;
  if (reply.has_number && reply.number > acked_ && reply.number < send_pos_)
    up_to = reply.number;
  else if (probe_outstanding_)
    up_to = send_pos_ - 1;
  acknowledge_up_to(up_to);
}

void Session::acknowledge_up_to(std::uint64_t number) {
  for (std::uint64_t n = acked_ + 1; n <= number; ++n) {
    const SentLine* line = history_.find(n);
    if (line == nullptr || line->file_line == 0) continue;
    ++progress_.acknowledged_lines;
    progress_.file_line = line->file_line;
    progress_.text = line->text();
  }
  acked_ = number;
  if (acked_ + 1 >= send_pos_) probe_outstanding_ = false;
  if (resend_active_ && acked_ >= resend_target_) {
    resend_active_ = false;
    resend_failures_ = 0;
  }
  if (interrupting_heating_ && !in_heating_wait()) {
    // The wait is over: one line in flight again.
    interrupting_heating_ = false;
    in_flight_allowed_ = 1;
  }
  report_progress();
}

void Session::roll_back_to(std::uint64_t number) {
  if (number >= acked_) {
    acknowledge_up_to(number);
    return;
  }
  for (std::uint64_t n = number + 1; n <= acked_; ++n) {
    const SentLine* line = history_.find(n);
    if (line != nullptr && line->file_line != 0) --progress_.acknowledged_lines;
  }
  acked_ = number;
  progress_.file_line = 0;
  progress_.text = {};
  for (std::uint64_t n = number; n > 0; --n) {
    const SentLine* line = history_.find(n);
    if (line == nullptr) break;
    if (line->file_line == 0) continue;
    progress_.file_line = line->file_line;
    progress_.text = line->text();
    break;
  }
  report_progress();
}

void Session::on_resend(std::uint64_t number) {
  life();
  if (stage_ == Stage::starting) return;
  // After a stop, no line of the file goes again: the switch-off's own
  // M110 resets the printer's count instead.
  if (stage_ == Stage::switching_off && number < switch_off_first_) {
    if (switch_off_sync_ == 0) return;
    number = switch_off_sync_;
  }
  // A request for a line never sent, or no longer kept, is a corrupted
  // reply: the silence rule recovers.
  if (number == 0 || number >= next_number_ || history_.find(number) == nullptr) return;
  if (resend_active_ && number == resend_target_) {
    if (!resend_sent_) {
      // Asked again before our resend went out: the same request.
      ++slot_oks_owed_;
      return;
    }
    ++resend_failures_;
  } else {
    resend_active_ = true;
    resend_target_ = number;
    resend_failures_ = 1;
  }
  resend_sent_ = false;
  ++slot_oks_owed_;
  probe_outstanding_ = false;
  roll_back_to(number - 1);
  send_pos_ = number;
  if (resend_failures_ >= timings_.resend_failures && stage_ == Stage::printing) {
    const SentLine* line = history_.find(number);
    fail(resend_failures_text(line->file_line, number, resend_failures_), true);
  }
}

void Session::recover() {
  last_recovery_ = clock_.now();
  if (silence_tries_ >= timings_.silence_tries) {
    fail(not_responding_text(), true);
    return;
  }
  ++silence_tries_;
  slot_oks_owed_ = 0;
  probe_outstanding_ = true;
  // The next number in order: the firmware takes it, or asks for what it
  // misses; either way the stream converges.
  if (send_pos_ < next_number_) {
    write_line(send_pos_);
    ++send_pos_;
  } else {
    new_line("M105", 0);
  }
}

void Session::check_deadlines() {
  const TimePoint now = clock_.now();
  switch (stage_) {
    case Stage::starting:
      if (now >= start_deadline_) {
        outcome_.never_answered = true;
        finish(PrintResult::failed, never_answered_text(port_));
      } else if (now >= next_probe_) {
        write_sync();
        next_probe_ = now + timings_.probe_interval;
      }
      break;
    case Stage::printing:
      if ((outstanding() > 0 || slot_oks_owed_ > 0) && now - last_life_ >= timings_.silence)
        recover();
      break;
    case Stage::switching_off:
      if (interrupting_heating_ && !heating_told_ && now >= heating_grace_end_) {
        // The firmware reads M108 only after the wait: queue the heaters'
        // switch-off behind it, so that it follows the wait at once.
        heating_told_ = true;
        in_flight_allowed_ = 4;
        observer_.message(heating_wait_goes_on_text());
      }
      if ((outstanding() > 0 || slot_oks_owed_ > 0) && now - last_life_ >= timings_.switch_off_wait)
        finish_switch_off(false);
      break;
    case Stage::finished:
      break;
  }
}

TimePoint Session::next_deadline() const {
  const TimePoint now = clock_.now();
  TimePoint deadline = now + timings_.control_poll;
  switch (stage_) {
    case Stage::starting:
      deadline = std::min({deadline, start_deadline_, next_probe_});
      break;
    case Stage::printing:
      if (outstanding() > 0 || slot_oks_owed_ > 0)
        deadline = std::min(deadline, last_life_ + timings_.silence);
      break;
    case Stage::switching_off:
      if (interrupting_heating_ && !heating_told_) deadline = std::min(deadline, heating_grace_end_);
      if (outstanding() > 0 || slot_oks_owed_ > 0)
        deadline = std::min(deadline, last_life_ + timings_.switch_off_wait);
      break;
    case Stage::finished:
      break;
  }
  return deadline;
}

void Session::poll_control() {
  for (;;) {
    const PrintRequest request = control_.take_request();
    if (request == PrintRequest::none || stage_ == Stage::finished) return;
    switch (request) {
      case PrintRequest::pause:
      case PrintRequest::resume: {
        const bool paused = request == PrintRequest::pause;
        if (stage_ != Stage::switching_off && progress_.paused != paused) {
          progress_.paused = paused;
          report_progress();
        }
        break;
      }
      case PrintRequest::cancel:
        if (stage_ == Stage::starting) {
          finish(PrintResult::cancelled, cancelled_text(0));
        } else if (stage_ == Stage::printing) {
          note_stop_position();
          begin_switch_off(PrintResult::cancelled, outcome_.stopped_at_file_line != 0
                                                       ? cancelled_text(outcome_.stopped_at_file_line)
                                                       : cancelled_text(progress_.file_line));
        } else {
          // Asked again while switching off: the user gives up waiting.
          finish_switch_off(false);
        }
        break;
      case PrintRequest::none:
        break;
    }
  }
}

void Session::report_progress() {
  progress_.total_lines = source_.total_lines();
  progress_.heating_wait = in_heating_wait();
  observer_.progress(progress_);
}

void Session::note_stop_position() {
  if (stop_noted_) return;
  stop_noted_ = true;
  outcome_.stopped_at_file_line = 0;
  for (std::uint64_t n = acked_ + 1; n < next_number_; ++n) {
    const SentLine* line = history_.find(n);
    if (line != nullptr && line->file_line != 0) {
      outcome_.stopped_at_file_line = line->file_line;
      break;
    }
  }
  outcome_.last_acknowledged_file_line = progress_.file_line;
  outcome_.acknowledged_lines = progress_.acknowledged_lines;
}

void Session::fail(std::string message, bool port_works) {
  if (stage_ == Stage::finished) return;
  if (stage_ == Stage::switching_off) {
    finish_switch_off(false);
    return;
  }
  note_stop_position();
  if (port_works && stage_ == Stage::printing) {
    begin_switch_off(PrintResult::failed, std::move(message));
  } else {
    finish(PrintResult::failed, std::move(message));
  }
}

void Session::lose_link() {
  outcome_.link_lost = true;
  if (stage_ == Stage::switching_off) {
    finish_switch_off(false);
    return;
  }
  if (stage_ == Stage::finished) return;
  note_stop_position();
  const std::uint64_t line =
      outcome_.stopped_at_file_line != 0 ? outcome_.stopped_at_file_line : progress_.file_line;
  finish(PrintResult::failed, link_lost_text(port_, line));
}

void Session::begin_switch_off(PrintResult result, std::string message) {
  outcome_.result = result;
  outcome_.message = std::move(message);
  observer_.message(switching_off_text());
  stage_ = Stage::switching_off;
  progress_.paused = false;
  switch_off_commands_.clear();
  switch_off_next_ = 0;
  switch_off_first_ = next_number_;
  if (in_heating_wait()) {
    // M108 ends the wait where the firmware reads lines at once; elsewhere
    // it waits its turn, and the wait ends when the target is reached.
    switch_off_commands_.push_back("M108");
    in_flight_allowed_ = outstanding() + 1;
    interrupting_heating_ = true;
    heating_grace_end_ = clock_.now() + timings_.heating_interrupt_grace;
  } else {
    in_flight_allowed_ = 1;
  }
  char sync[32] = "M110 N";
  const std::uint64_t sync_number = next_number_ + switch_off_commands_.size();
  char* end = std::to_chars(sync + 6, sync + sizeof sync, sync_number).ptr;
  switch_off_commands_.emplace_back(sync, end);
  for (const char* command : {"M104 S0", "M140 S0", "M107", "M84"})
    switch_off_commands_.emplace_back(command);
  life();
}

void Session::finish_switch_off(bool confirmed) {
  outcome_.switched_off = confirmed;
  outcome_.message += switch_off_note(confirmed);
  stage_ = Stage::finished;
}

void Session::finish(PrintResult result, std::string message) {
  outcome_.result = result;
  outcome_.message = std::move(message);
  stage_ = Stage::finished;
}

PrintOutcome Session::run() {
  const TimePoint start = clock_.now();
  start_deadline_ = start + timings_.probe_total;
  next_probe_ = start + timings_.banner_wait;
  last_life_ = start;
  last_recovery_ = start - timings_.probe_interval;
  progress_.total_lines = source_.total_lines();
  while (stage_ != Stage::finished) {
    pump();
    if (stage_ == Stage::finished) break;
    const auto wait = std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(
                                                    next_deadline() - clock_.now()));
    switch (link_.read_some(received_, wait)) {
      case ReadStatus::data:
        receive_lines();
        break;
      case ReadStatus::closed:
        lose_link();
        break;
      case ReadStatus::timed_out:
      case ReadStatus::woken:
        break;
    }
    if (stage_ == Stage::finished) break;
    poll_control();
    if (stage_ == Stage::finished) break;
    check_deadlines();
  }
  outcome_.acknowledged_lines = progress_.acknowledged_lines;
  outcome_.last_acknowledged_file_line = progress_.file_line;
  return outcome_;
}

}  // namespace

PrintOutcome run_print(SerialLink& link, PrintLines& source, PrintControl& control,
                       PrintObserver& observer, const PrintTimings& timings,
                       const PrintClock& clock, const PortLabel& port) {
  return Session(link, source, control, observer, timings, clock, port).run();
}

}  // namespace printer
