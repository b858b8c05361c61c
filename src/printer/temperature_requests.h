#pragma once

#include <chrono>
#include <string_view>

// How the host keeps the temperatures fresh during a print: the firmware
// reports them by itself (M155) where its M115 says it can, else the host
// asks (M105) whenever the last report has grown old. Pure logic: the
// session says what came and when, and sends what is due between lines.
namespace printer {

class TemperatureRequests {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // One line of the firmware's answer to M115 ("Cap:AUTOREPORT_TEMP:1").
  void note_capability_line(std::string_view line);
  bool reports_by_itself() const { return auto_report_; }
  // A temperature report came, asked for or not.
  void note_report(TimePoint now) { last_report_ = now; has_report_ = true; }

  // What to send now, or empty: the auto-report's request once, else M105
  // when no report came for a while (counted from the first look).
  // Nothing during a heating wait, whose reports the firmware sends anyway.
  std::string_view due(TimePoint now, bool heating_wait);
  // What stops the reports at the end of the print, once; else empty.
  std::string_view take_closing();

  // The host asks when no report came for this long; auto-reports come
  // every 2 s (M155 S2).
  static constexpr std::chrono::seconds stale_after{5};

 private:
  bool auto_report_ = false;
  bool auto_report_asked_ = false;
  bool closed_ = false;
  bool has_report_ = false;
  // The last report, or the last request, whichever came later.
  TimePoint last_report_{};
};

// The value of capability |name| in a line of M115's answer: true with
// |enabled| set when the line is that capability's.
bool read_capability(std::string_view line, std::string_view name, bool& enabled);

}  // namespace printer
