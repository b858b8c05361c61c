#pragma once

#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/screen_model.h"
#include "toolpath/entered_values.h"

namespace front {

// A text of the form: where it stands and its bytes (ISO-8859-1).
struct FormText {
  int column;
  int row;
  std::string_view bytes;
};

// The title, in dark yellow, and the labels and first prompt, in light
// grey, in the order they are drawn.
extern const FormText form_title;
extern const FormText form_labels[5];
extern const FormText temperature_prompt;
extern const FormText speed_prompt;

constexpr std::int16_t frame_top_row = 9;

// "cls": the whole screen blank, the cursor at the top left.
void clear_screen(platform::ScreenModel& screen);

// Clears the screen and draws the title, the frame, the labels and the
// first prompt.
void draw_form(platform::ScreenModel& screen);

enum class FormOutcome { entered, stopped };

// Asks for the three values until all three are accepted, starting over
// from a cleared screen after every restart of a field.
FormOutcome run_screen_cycle(platform::ScreenModel& screen,
                             platform::Console& console, toolpath::EnteredValues& values);

}  // namespace front
