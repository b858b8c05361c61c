/*
 * Passes each report and exchanged line to the time estimate, and the temperatures to their watch,
 * then builds the screens' figures from the last report and the plan.
 */
#include "front/jobs/print_tracker.h"

#include "printer/printer_reply.h"

namespace front {

std::vector<std::string> PrintTracker::update(const printer::PrintProgress& now, TimePoint time) {
  time_left_.update(time, now.file_line + 1, now.heating_wait, now.paused, now.speed_percent);
  last_ = now;
  last_.text = {};
  return watch_.update(now.temperatures, now.heating_wait, time);
}

void PrintTracker::exchanged(printer::Direction direction, std::string_view line, TimePoint time) {
  if (direction == printer::Direction::sent) {
    ++sent_since_ok_;
    last_sent_ = time;
    return;
  }
  if (printer::read_reply(line).kind != printer::ReplyKind::ok) return;
  // With several lines sent since the last ok, this one may answer an earlier line than last_sent_
  // times, so only a line sent alone is measured. Other replies leave the count as it is.
  if (sent_since_ok_ == 1)
    time_left_.note_round_trip(std::chrono::duration<double>(time - last_sent_).count());
  sent_since_ok_ = 0;
}

PrintStatus PrintTracker::status() const {
  PrintStatus status;
  status.acknowledged_lines = last_.acknowledged_lines;
  status.total_lines = last_.total_lines;
  status.layer = plan_.layer_at(last_.file_line);
  status.layers = plan_.layers();
  status.temperatures = last_.temperatures;
  status.speed_percent = last_.speed_percent;
  status.paused = last_.paused;
  status.heating = last_.heating_wait;
  status.seconds_left = time_left_.seconds_left();
  return status;
}

}  // namespace front
