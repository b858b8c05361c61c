/*
 * Runs the print as a loop: send what may go, wait for a reply or the next deadline, then look at
 * the control and the deadlines. pump() chooses what goes next: lines to repeat first, then either
 * the switch-off commands or the session's own lines and the file's. new_line() numbers and frames
 * a line and keeps it in history_, from which write_line() sends it, the first time and again. The
 * writes not yet answered are kept with their sizes, and may_send() uses them to keep within the
 * printer's receive buffer.
 */
#include "printer/session.h"

#include <algorithm>

#include "printer/line_frame.h"

// The session's loop, and every line it writes, new or sent again.
namespace printer::session {

namespace {

// The firmware gives no ok until the target is reached.
bool is_heating_wait(std::string_view text) {
  for (const std::string_view word : {"M109", "M190", "M116"}) {
    if (text.substr(0, word.size()) != word) continue;
    if (text.size() == word.size()) return true;
    // A further digit makes it another command: "M109 S200" and "M109" match, "M1091" does not.
    const char after = text[word.size()];
    if (after < '0' || after > '9') return true;
  }
  return false;
}

}  // namespace

bool Session::in_heating_wait() const {
  if (stage_ == Stage::starting || outstanding() == 0) return false;
  // The oldest unacknowledged line is the one holding up the replies; a heating line further back
  // does not count yet.
  const SentLine* oldest = history_.find(acked_ + 1);
  return oldest != nullptr && oldest->heating_wait;
}

void Session::new_line(std::string_view text, std::uint64_t file_line) {
  const std::uint64_t number = next_number_++;
  SentLine& line = history_.add(number);
  frame_line(number, text, line.framed);
  line.text_length = text.size();
  // The text ends right before the checksum's '*'. Searching from the back keeps a '*' inside the
  // text from being taken for it. In "N5 M105*..." the star is at 7, so the text begins at 7 - 4 =
  // 3.
  line.text_begin = line.framed.rfind('*') - text.size();
  line.framed.push_back('\n');
  line.file_line = file_line;
  line.heating_wait = is_heating_wait(text);
  // Followed once per number: a repeated line goes through write_line() alone, so a relative move
  // is not counted twice in the position that park() reads.
  line.planned_us = tracker_.follow(text);
  if (file_line != 0) file_line_written_ = true;
  send_pos_ = number;
  write_line(number);
  ++send_pos_;
}

void Session::write_line(std::uint64_t number) {
  const SentLine* line = history_.find(number);
  if (line == nullptr) return;
  // Lets on_resend() tell a request made before the repeat went out from one that refuses the
  // repeat.
  if (resend_active_ && number == resend_target_) resend_sent_ = true;
  observer_.exchanged(Direction::sent, line->without_line_feed());
  ++sent_since_ok_;
  // Each copy of a line gets its own entry, since each takes up room in the printer's buffer.
  writes_.push_back({number, line->framed.size()});
  write_bytes_ += line->framed.size();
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

void Session::send_own_line(std::string text) { own_lines_.push_back(std::move(text)); }

std::size_t Session::bytes_in_flight() const { return write_bytes_; }

void Session::answer_writes(const PrinterReply& reply) {
  if (writes_.empty()) return;
  // An ok without a number answers the oldest write. One with a number also answers the writes
  // before it: with 7, 8 and 9 waiting, an ok for 8 leaves 9. An unknown number counts as none.
  std::size_t answered = 1;
  if (reply.has_number) {
    // The first write of that number: a later copy may still be on its way.
    for (std::size_t i = 0; i < writes_.size(); ++i) {
      if (writes_[i].number == reply.number) {
        answered = i + 1;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < answered; ++i) {
    write_bytes_ -= writes_.front().bytes;
    writes_.pop_front();
  }
}

void Session::forget_writes() {
  writes_.clear();
  write_bytes_ = 0;
}

bool Session::may_send(std::size_t framed_bytes) const {
  const std::uint64_t in_flight = outstanding();
  const std::size_t bound = timings_.receive_buffer_bytes - 1;
  // With nothing waiting, a line goes whatever its length; one longer than the bound would
  // otherwise never be sent.
  if (in_flight == 0) return writes_.empty() || write_bytes_ + framed_bytes <= bound;
  if (stage_ != Stage::printing || !advanced_ok_) return in_flight < in_flight_allowed_;
  // After an ok reporting room for 3, three lines may go and the fourth waits. An ok without room
  // leaves 0, so the next line waits until nothing is in flight.
  if (sent_since_ok_ >= buffer_free_) return false;
  return bytes_in_flight() + framed_bytes <= bound;
}

void Session::pump() {
  while (stage_ == Stage::printing || stage_ == Stage::switching_off) {
    // The ok that follows a resend request must arrive before anything else is sent.
    if (slot_oks_owed_ > 0) return;
    if (send_pos_ < next_number_) {
      const SentLine* again = history_.find(send_pos_);
      if (!may_send(again != nullptr ? again->framed.size() : 0)) return;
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
        // The length is an upper bound for the framed line; the 1 is its line feed.
        if (!may_send(framed_length_at_most(next_number_, switch_off_commands_[switch_off_next_].size()) + 1))
          return;
        const std::uint64_t number = next_number_;
        // on_resend() turns requests for lines from before the switch-off into requests for this
        // one.
        if (switch_off_commands_[switch_off_next_].rfind("M110", 0) == 0) switch_off_sync_ = number;
        new_line(switch_off_commands_[switch_off_next_++], 0);
        continue;
      }
      if (outstanding() == 0) finish_switch_off(true);
      return;
    }
    // Only with every sent line acknowledged does the tracked position match what the printer has
    // taken. The lines park() queues go out below in this same pass.
    if (progress_.paused && park_ == Park::wanted && outstanding() == 0 && own_lines_.empty())
      park();
    // Stops at the end of the file, so that no new request follows the closing line from
    // restoring_lines().
    if (!source_done_) ask_for_temperatures();
    if (!own_lines_.empty()) {
      if (!may_send(framed_length_at_most(next_number_, own_lines_.front().size()) + 1)) return;
      new_line(own_lines_.front(), 0);
      own_lines_.pop_front();
      continue;
    }
    // Checked after the own lines, so parking moves, motor keep-alives and temperature requests
    // still go during a pause.
    if (progress_.paused) return;
    // A line read from the source is held until there is room for it, because its length is known
    // only after reading.
    if (!held_) {
      if (source_done_) {
        if (!restored_) {
          restored_ = true;
          for (std::string& line : restoring_lines()) send_own_line(std::move(line));
          continue;
        }
        if (outstanding() == 0) finish(PrintResult::printed, {});
        return;
      }
      std::string_view text;
      switch (source_.next(text, held_file_line_)) {
        case LineRead::line:
          held_text_.assign(text);
          held_ = true;
          break;
        case LineRead::end:
          source_done_ = true;
          continue;
        case LineRead::failed:
          fail(source_.error());
          return;
      }
    }
    if (!may_send(framed_length_at_most(next_number_, held_text_.size()) + 1)) return;
    held_ = false;
    new_line(held_text_, held_file_line_);
  }
}

PrintOutcome Session::run() {
  const TimePoint start = clock_.now();
  start_deadline_ = start + timings_.probe_total;
  next_probe_ = start + timings_.banner_wait;
  last_life_ = last_heard_ = start;
  // Set one interval back so that an early "wait" from the printer may start a recovery at once.
  last_recovery_ = start - timings_.probe_interval;
  progress_.total_lines = source_.total_lines();
  while (stage_ != Stage::finished) {
    pump();
    if (stage_ == Stage::finished) break;
    using std::chrono::milliseconds;
    // A deadline already past gives a wait of zero, not a negative one.
    const milliseconds wait = std::max(
        milliseconds(0), std::chrono::duration_cast<milliseconds>(next_deadline() - clock_.now()));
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
  // Copied only at the end, because a resend request can lower the count again through
  // roll_back_to().
  outcome_.acknowledged_lines = progress_.acknowledged_lines;
  outcome_.last_acknowledged_file_line = progress_.file_line;
  return outcome_;
}

}  // namespace printer::session
