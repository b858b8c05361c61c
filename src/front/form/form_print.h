#pragma once

#include <deque>
#include <string>
#include <vector>

#include "front/jobs/print_options.h"
#include "platform/console/console.h"
#include "platform/console/screen_model.h"
#include "platform/serial/serial_port.h"
#include "printer/print_control.h"
#include "toolpath/entered_values.h"

namespace front {

// The keys of the print screen, each answered on the keys' row: one toggles
// the pause, + and - step the speed factor, one (or Esc) asks to cancel,
// the confirming key cancels and any other takes the question back; a stop
// request cancels at once. Keys typed together are taken in order.
class PrintScreenKeys final : public printer::PrintControl {
 public:
  PrintScreenKeys(platform::Console& console, platform::ScreenModel& screen)
      : console_(console), screen_(screen) {}

  printer::PrintRequest take_request() override;
  bool cancelled() const { return cancelled_; }

 private:
  printer::PrintRequest cancel();

  platform::Console& console_;
  platform::ScreenModel& screen_;
  std::vector<platform::KeyRecord> records_;
  std::deque<printer::PrintRequest> pending_;
  bool paused_ = false;
  bool confirming_ = false;
  bool cancelled_ = false;
};

// The print screen in the form's frame, once the file is written: the bar,
// the layer, time left and the end, the heaters and the speed factor, and
// the keys for pause and resume, the speed and cancel (confirmed). Closes the console, then
// says how the print ended; returns the exit status.
int print_in_form(platform::Console& console, platform::ScreenModel& screen,
                  platform::SerialPort& port, const std::string& path,
                  const PrintOptions& options, const toolpath::EnteredValues& own_values);

}  // namespace front
