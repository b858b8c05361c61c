#pragma once

#include <functional>

#include "platform/console.h"
#include "platform/screen_model.h"

namespace front {

// What follows the file in the form's frame instead of the final pause (the
// print screen): runs on the open console, closes it, returns the status.
using FormFollowUp = std::function<int(platform::Console&, platform::ScreenModel&)>;

// The full-screen French form in the user's terminal: asks for the three
// values, generates the file with progress and echo, waits for a key.
// Returns the process exit code.
int run_form_program(const FormFollowUp& follow_up = {});

}  // namespace front
