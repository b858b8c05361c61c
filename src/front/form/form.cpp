#include "front/form/form.h"

#include "front/form/field_entry.h"
#include "front/form/frame.h"

namespace front {

namespace {

void write_text(platform::ScreenModel& screen, const FormText& text) {
  screen.set_cursor(text.column, text.row);
  screen.write(text.bytes);
}

}  // namespace

void draw_form(platform::ScreenModel& screen) {
  screen.clear();
  screen.set_attribute(platform::cell_attribute::dark_yellow);
  write_text(screen, form_title);
  draw_frame(screen, frame_top_row);
  // Light grey stays in force for everything written after the labels.
  screen.set_attribute(platform::cell_attribute::light_grey);
  for (const FormText& label : form_labels) write_text(screen, label);
  write_text(screen, calibration_prompt);
}

FormOutcome run_screen_cycle(platform::ScreenModel& screen,
                             platform::Console& console, toolpath::EnteredValues& values) {
  constexpr FieldKind kinds[] = {FieldKind::calibration, FieldKind::temperature,
                                 FieldKind::speed};
  for (;;) {
    draw_form(screen);
    // What was typed before the form (re)starts is not for it. Between
    // fields nothing typed is dropped: releases change nothing, and the
    // field entry takes up the release of the Enter before.
    console.discard_pending();
    TypedAhead ahead;
    bool restart = false;
    for (FieldKind kind : kinds) {
      const FormText& prompt = field_prompt(kind);
      if (&prompt != &calibration_prompt) write_text(screen, prompt);
      FieldOutcome outcome =
          read_number_field(screen, console, prompt.row, field_of(values, kind), kind, ahead);
      if (outcome == FieldOutcome::stopped) return FormOutcome::stopped;
      if (outcome == FieldOutcome::restart) {
        restart = true;
        break;
      }
    }
    if (!restart) return FormOutcome::entered;
  }
}

}  // namespace front
