/*
 * Connects a host to the simulated printer in virtual time, with test helpers that record the
 * exchange and script requests. Without a delay, bytes reach the printer at once; with one, both
 * directions pass through queues stamped with arrival times. Reading is what moves the clock: it
 * jumps to the next event or arrival until data comes or the timeout ends. The scripted control
 * times its steps by that clock and by the progress the observer last saw.
 */
#include "simulated_printer.h"

#include <algorithm>

namespace test_support {

SimulatedPrinterLink::SimulatedPrinterLink(PrinterSimulator& printer, std::size_t largest_piece,
                                           std::uint64_t one_way_ms)
    : printer_(printer), largest_piece_(largest_piece), one_way_ms_(one_way_ms) {
  printer_.open(0);
}

bool SimulatedPrinterLink::write_all(std::string_view bytes) {
  if (printer_.disconnected()) return false;
  if (one_way_ms_ == 0) {
    printer_.receive(bytes, now_ms_);
  } else {
    to_printer_.push_back({now_ms_ + one_way_ms_, std::string(bytes)});
  }
  return true;
}

void SimulatedPrinterLink::settle() {
  // Step through the printer's own events, so that each reply leaves at
  // the moment it was said.
  for (;;) {
    // Each pass goes to the earliest of now, the next arrival and the printer's next event, and
    // hands over at most one write. With a 5 ms delay, bytes written at 100 arrive at 105, and a
    // reply said then reaches the host at 110.
    std::uint64_t step = now_ms_;
    if (!to_printer_.empty()) step = std::min(step, to_printer_.front().at_ms);
    step = std::min(step, printer_.next_event_ms());
    printer_.advance_to(step);
    if (!to_printer_.empty() && to_printer_.front().at_ms <= step) {
      printer_.receive(to_printer_.front().bytes, to_printer_.front().at_ms);
      to_printer_.pop_front();
    }
    std::string said = printer_.take_output();
    if (!said.empty()) to_host_.push_back({step + one_way_ms_, std::move(said)});
    // Done only once the pass has reached now and no write is still due; several writes may share
    // one arrival time.
    if (step >= now_ms_ && (to_printer_.empty() || to_printer_.front().at_ms > now_ms_)) {
      printer_.advance_to(now_ms_);
      said = printer_.take_output();
      if (!said.empty()) to_host_.push_back({now_ms_ + one_way_ms_, std::move(said)});
      return;
    }
  }
}

std::uint64_t SimulatedPrinterLink::next_arrival_ms() const {
  std::uint64_t next = PrinterSimulator::never;
  if (!to_printer_.empty()) next = to_printer_.front().at_ms;
  if (!to_host_.empty()) next = std::min(next, to_host_.front().at_ms);
  return next;
}

bool SimulatedPrinterLink::deliver(std::string& into) {
  if (one_way_ms_ == 0) {
    pending_ += printer_.take_output();
  } else {
    settle();
    while (!to_host_.empty() && to_host_.front().at_ms <= now_ms_) {
      pending_ += to_host_.front().bytes;
      to_host_.pop_front();
    }
  }
  if (pending_.empty()) return false;
  std::size_t piece = pending_.size();
  if (largest_piece_ != 0) {
    // A fixed generator picks the piece, so a run splits its replies the same way each time. With
    // a largest piece of 4 it is 1 to 4 bytes, capped by what is pending; the rest stays for the
    // next read.
    seed_ = seed_ * 1103515245u + 12345u;
    piece = std::min(piece, 1 + (seed_ >> 16) % largest_piece_);
  }
  into.append(pending_, 0, piece);
  pending_.erase(0, piece);
  return true;
}

printer::ReadStatus SimulatedPrinterLink::read_some(std::string& into,
                                                    std::chrono::milliseconds timeout) {
  if (one_way_ms_ == 0) printer_.advance_to(now_ms_);
  if (printer_.disconnected()) return printer::ReadStatus::closed;
  if (deliver(into)) return printer::ReadStatus::data;
  // A zero or negative timeout makes the deadline now: the read checks once and the clock stays
  // put.
  const std::uint64_t deadline = now_ms_ + static_cast<std::uint64_t>(std::max<long long>(0, timeout.count()));
  while (now_ms_ < deadline) {
    // Jumps straight to the next event, but by at least 1 ms: an event already due would otherwise
    // hold the clock still and the loop would never end. At 100 with a deadline of 350 and an
    // event at 300, it goes to 300.
    now_ms_ = std::max(now_ms_ + 1,
                       std::min({deadline, printer_.next_event_ms(), next_arrival_ms()}));
    now_ms_ = std::min(now_ms_, deadline);
    if (one_way_ms_ == 0) printer_.advance_to(now_ms_);
    if (printer_.disconnected()) return printer::ReadStatus::closed;
    if (deliver(into)) return printer::ReadStatus::data;
  }
  return printer::ReadStatus::timed_out;
}

std::chrono::steady_clock::time_point SimulatedPrinterLink::now() const {
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(now_ms_));
}

void RecordingObserver::progress(const printer::PrintProgress& now) {
  last = now;
  last.text = {};
  if (now.heating_wait) saw_heating_wait = true;
  if (now.temperatures.has_nozzle) saw_temperature = true;
}

void RecordingObserver::exchanged(printer::Direction direction, std::string_view line) {
  if (direction == printer::Direction::received) {
    ++received_lines;
    return;
  }
  sent.emplace_back(line);
  // Kept parallel to sent: the same index gives a line and its virtual time.
  sent_at_ms.push_back(link_.now_ms());
}

// Hands out the steps in order, at most one per call, each held back until all its conditions are
// met. The delay counts from the previous step: with after_ms 500 and that step taken at 2000,
// this one waits until 2500.
printer::PrintRequest ScriptedControl::take_request() {
  if (next_ >= steps_.size()) return printer::PrintRequest::none;
  const Step& step = steps_[next_];
  if (observer_.last.acknowledged_lines < step.after_acknowledged) return printer::PrintRequest::none;
  if (link_.now_ms() < previous_ms_ + step.after_ms) return printer::PrintRequest::none;
  if (step.in_heating_wait && !observer_.last.heating_wait) return printer::PrintRequest::none;
  previous_ms_ = link_.now_ms();
  done_at_ms.push_back(previous_ms_);
  ++next_;
  return step.request;
}

}  // namespace test_support
