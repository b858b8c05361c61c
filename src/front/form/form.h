#pragma once

#include "front/form/form_layout.h"
#include "platform/console/console.h"
#include "platform/console/screen_model.h"
#include "toolpath/entered_values.h"

namespace front {

// Clears the screen and draws the title, the frame, the labels and the
// first prompt.
void draw_form(platform::ScreenModel& screen);

enum class FormOutcome { entered, stopped };

// Asks for the three values until all three are accepted, starting over
// from a cleared screen after every restart of a field.
FormOutcome run_screen_cycle(platform::ScreenModel& screen,
                             platform::Console& console, toolpath::EnteredValues& values);

}  // namespace front
