#pragma once

#include <string>

#include "front/jobs/print_options.h"
#include "platform/console/console.h"
#include "platform/console/screen_model.h"
#include "platform/serial/serial_port.h"

namespace front {

// The print screen in the form's frame, once the file is written: the bar,
// the layer, the temperature, time left and the end, and the keys for
// pause and resume and for cancel (confirmed). Closes the console, then
// says how the print ended; returns the exit status.
int print_in_form(platform::Console& console, platform::ScreenModel& screen,
                  platform::SerialPort& port, const std::string& path,
                  const PrintOptions& options);

}  // namespace front
