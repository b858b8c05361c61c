#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "front/jobs/print_plan.h"
#include "front/jobs/print_progress_line.h"
#include "front/jobs/temperature_watch.h"
#include "front/jobs/time_left.h"
#include "printer/print_observer.h"

namespace front {

// What both screens follow of a running print, from the session's progress
// reports and the time each came: the time left, the heaters' watch, and
// the figures the screens show.
class PrintTracker {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit PrintTracker(const PrintPlan& plan) : plan_(plan), time_left_(plan) {}

  // Each report; returns what the user is to be told (French, ISO-8859-1).
  std::vector<std::string> update(const printer::PrintProgress& now, TimePoint time);
  // Each line exchanged, with the time it went or came: a line sent alone
  // and its ok give the link's round trip.
  void exchanged(printer::Direction direction, std::string_view line, TimePoint time);
  // The last report, its text left out.
  const printer::PrintProgress& last() const { return last_; }
  PrintStatus status() const;

 private:
  const PrintPlan& plan_;
  TimeLeft time_left_;
  TemperatureWatch watch_;
  printer::PrintProgress last_{};
  int sent_since_ok_ = 0;
  TimePoint last_sent_{};
};

}  // namespace front
