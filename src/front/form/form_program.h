#pragma once

#include <functional>

#include "platform/console/console.h"
#include "platform/console/screen_model.h"
#include "toolpath/entered_values.h"

namespace front {

class FormAfterWritten;

// What follows the file in the form's frame instead of the final pause (the
// print screen): runs on the open console, closes it, returns the status.
// It is told the values the file was made of.
using FormFollowUp = std::function<int(platform::Console&, platform::ScreenModel&,
                                       const toolpath::EnteredValues&)>;

// The full-screen French form in the user's terminal: asks for the three
// values, generates the file with progress and echo, waits for a key.
// With |after|, its last screen also sends the file; with |follow_up|, the
// print screen follows instead of the pause. Returns the process exit code.
int run_form_program(FormAfterWritten* after = nullptr, const FormFollowUp& follow_up = {});

}  // namespace front
