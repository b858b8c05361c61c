#include "printer/session.h"

#include <algorithm>

#include "printer/line_frame.h"
#include "printer/print_messages.h"

// What the printer says: acknowledgements, resend requests, reports.
namespace printer::session {

namespace {

// A reply line longer than this without its line feed is garbage; it is
// taken as a line so that the buffer stays small.
constexpr std::size_t longest_reply = 1024;

}  // namespace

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
  note_for_reports(reply, line);
  switch (reply.kind) {
    case ReplyKind::ok:
      if (implied_request_ != 0) {
        // The error came without its request: it stands for one.
        const std::uint64_t number = implied_request_;
        implied_request_ = 0;
        on_resend(number);
      }
      on_ok(reply);
      break;
    case ReplyKind::resend:
      implied_request_ = 0;
      on_resend(reply.number);
      break;
    case ReplyKind::error:
      if (reply.has_number) implied_request_ = reply.number + 1;
      life();
      break;
    case ReplyKind::busy:
      heard();
      break;
    case ReplyKind::temperature:
      if (in_heating_wait()) heard();
      report_progress();
      break;
    case ReplyKind::wait:
      // The idle printer's line: with a line unacknowledged, its ok was lost.
      if (stage_ == Stage::printing && outstanding() > 0 &&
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
        fail(board_restarted_text());
      }
      break;
    case ReplyKind::fatal:
      outcome_.printer_said = std::string(line);
      if (stage_ == Stage::switching_off) {
        finish_switch_off(false);
      } else if (stage_ == Stage::starting) {
        finish(PrintResult::failed, printer_stopped_text(line));
      } else {
        fail(printer_stopped_text(line));
      }
      break;
    case ReplyKind::other:
      break;
  }
}

void Session::on_ok(const PrinterReply& reply) {
  // Only an ok that takes a line is progress (acknowledge_up_to).
  life();
  answer_writes(reply);
  // The room an ok gives holds until the next: one without it gives none.
  sent_since_ok_ = 0;
  buffer_free_ = reply.has_room ? reply.buffer_free : 0;
  if (reply.has_room) advanced_ok_ = true;
  if (stage_ == Stage::starting) {
    if (!sync_written_) return;
    if (slot_oks_owed_ > 0) {
      // The printer refused the M110 itself.
      slot_oks_owed_ = 0;
      write_sync();
      return;
    }
    stage_ = Stage::printing;
    acked_ = 0;
    send_pos_ = next_number_ = 1;
    // Probes the booting board never read are no bytes in its buffer.
    forget_writes();
    // Its capabilities tell how temperatures are best kept fresh.
    send_own_line("M115");
    report_progress();
    return;
  }
  if (reply.has_number && reply.number > acked_ && reply.number < next_number_ &&
      history_.find(reply.number) != nullptr) {
    // The firmware takes numbers only in order: it has every line up to
    // the one it names, whatever was asked or rewound since.
    slot_oks_owed_ = 0;
    if (send_pos_ <= reply.number) send_pos_ = reply.number + 1;
    acknowledge_up_to(reply.number);
    return;
  }
  if (slot_oks_owed_ > 0) {
    --slot_oks_owed_;
    return;
  }
  if (outstanding() == 0) return;
  std::uint64_t up_to = acked_ + 1;
  if (probe_outstanding_) up_to = send_pos_ - 1;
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
  if (number > acked_) {
    silence_tries_ = 0;
    heard();
  }
  acked_ = number;
  if (acked_ + 1 >= send_pos_) probe_outstanding_ = false;
  // Every line numbered so far is taken: what is left unanswered was
  // dropped.
  if (acked_ + 1 >= next_number_) forget_writes();
  if (resend_active_ && acked_ >= resend_target_) {
    resend_active_ = false;
    resend_failures_ = 0;
    stale_requests_ = 0;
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
  // The ok that follows any request stands for a rejected line.
  ++slot_oks_owed_;
  if (stage_ == Stage::starting) return;
  // After a stop, no line of the file goes again: the switch-off's own
  // M110 resets the printer's count instead.
  if (stage_ == Stage::switching_off && number < switch_off_first_) {
    if (switch_off_sync_ == 0) {
      // The lines in flight will not be taken: the switch-off goes now.
      acked_ = send_pos_ - 1;
      slot_oks_owed_ = 1;
      interrupting_heating_ = false;
      in_flight_allowed_ = 1;
      return;
    }
    number = switch_off_sync_;
  }
  if (number == next_number_ && number > 0 && outstanding() + (next_number_ - send_pos_) > 0) {
    // One past the highest line sent: every line was taken, and the
    // request only names the next; any rewind is over.
    heard();
    resend_active_ = false;
    resend_failures_ = 0;
    stale_requests_ = 0;
    forget_writes();
    probe_outstanding_ = false;
    send_pos_ = next_number_;
    acknowledge_up_to(number - 1);
    return;
  }
  // A request for a line never sent, or no longer kept, is a corrupted
  // reply: the silence rule recovers.
  if (number == 0 || number >= next_number_ || history_.find(number) == nullptr) return;
  heard();
  if (resend_active_ && number == resend_target_) {
    // The lines in flight behind the one asked for are refused in turn,
    // each with the same request: expected, and no new one.
    if (stale_requests_ > 0) {
      --stale_requests_;
      return;
    }
    // Asked again before our resend went out: the same request.
    if (!resend_sent_) return;
    ++resend_failures_;
  } else {
    resend_active_ = true;
    resend_target_ = number;
    resend_failures_ = 1;
  }
  // The request answers the oldest write; every later one but a copy of
  // the line asked for will be refused in turn.
  stale_requests_ = 0;
  for (std::size_t i = 1; i < writes_.size(); ++i) stale_requests_ += writes_[i].number != number;
  resend_sent_ = false;
  probe_outstanding_ = false;
  roll_back_to(number - 1);
  send_pos_ = number;
  if (resend_failures_ >= timings_.resend_failures && stage_ == Stage::printing) {
    const SentLine* line = history_.find(number);
    fail(resend_failures_text(line->file_line, number, resend_failures_));
  }
}

void Session::recover() {
  last_recovery_ = clock_.now();
  if (silence_tries_ >= timings_.silence_tries &&
      clock_.now() - last_heard_ >= timings_.gone_silent) {
    // Nothing answers the lines in flight: the switch-off does not wait
    // for them.
    note_stop_position();
    acked_ = send_pos_ - 1;
    slot_oks_owed_ = 0;
    fail(not_responding_text());
    return;
  }
  ++silence_tries_;
  slot_oks_owed_ = 0;
  stale_requests_ = 0;
  probe_outstanding_ = true;
  // A number never sent: the firmware takes it, or asks for what it
  // misses; either way the stream converges. (The same number again would
  // be dropped without an answer.)
  send_pos_ = next_number_;
  // A probe is a line in flight like any: past the receive buffer's room
  // it would be lost, and the try is counted all the same.
  const std::size_t probe = framed_length_at_most(next_number_, 4) + 1;
  if (outstanding() > 0 && bytes_in_flight() + probe > timings_.receive_buffer_bytes - 1) {
    life();
    return;
  }
  new_line("M105", 0);
}

}  // namespace printer::session
