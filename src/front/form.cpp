/*
 * Draws the entry form and runs the input of its three values. run_screen_cycle() draws the form,
 * then reads calibration, temperature and speed in that order, writing the later two prompts only
 * when their turn comes. A restart from one field sends control back to the drawing step, while a
 * stop leaves at once.
 */
#include "front/form.h"

#include "front/field_entry.h"
#include "front/frame.h"

namespace front {

namespace {

using namespace std::string_view_literals;

// The text takes the attribute in force, so the colour must be set before the call.
void write_text(platform::ScreenModel& screen, const FormText& text) {
  screen.set_cursor(text.column, text.row);
  screen.write(text.bytes);
}

}  // namespace

const FormText form_title{35, 4, "Halvorimbastic - Impression 3d magis rodeza"sv};

// The last entry is also the calibration prompt, and run_screen_cycle() takes its row by index 4,
// so the order matters.
const FormText form_labels[5] = {
    {4, 11, "Objet 3d:         visi\xE8re"sv},
    {4, 12, "Version:          1.0.7 - 10/03/2022"sv},
    {4, 13, "Ecriture gcode:   "sv},
    {4, 14, "Progression:      |"sv},
    {4, 16, "Entrez valeur calibrage plateau (valeur comprise entre -40.000 et 200.000):"sv},
};

// A hex escape swallows every hex digit after it. It ends here because r is not one; a letter from
// a to f in that place would need the literal split.
const FormText temperature_prompt{
    4, 17,
    "Entrez valeur temp\xE9rature chauffe (d\xE9pend du filament comprise entre 170 et 270):"sv};

const FormText speed_prompt{
    4, 18, "Entrez valeur vitesse d'impression (230 fortement conseill\xE9 maximum 600):"sv};

void clear_screen(platform::ScreenModel& screen) { screen.clear(); }

void draw_form(platform::ScreenModel& screen) {
  clear_screen(screen);
  screen.set_attribute(platform::cell_attribute::dark_yellow);
  write_text(screen, form_title);
  draw_frame(screen, frame_top_row);
  // Light grey stays in force for everything written after the labels.
  screen.set_attribute(platform::cell_attribute::light_grey);
  for (const FormText& label : form_labels) write_text(screen, label);
}

FormOutcome run_screen_cycle(platform::ScreenModel& screen,
                             platform::Console& console, toolpath::EnteredValues& values) {
  struct Field {
    const FormText* prompt;  // null: already drawn with the form
    // A pointer to the whole array keeps its size in the type, so that read_number_field can take
    // it by reference.
    char (*text)[10];
    FieldKind kind;
  };
  const Field fields[] = {
      {nullptr, &values.calibration, FieldKind::calibration},
      {&temperature_prompt, &values.temperature, FieldKind::temperature},
      {&speed_prompt, &values.speed, FieldKind::speed},
  };

  for (;;) {
    // Drawing again on each pass wipes the echoes and later prompts of the abandoned attempt.
    draw_form(screen);
    bool restart = false;
    for (const Field& field : fields) {
      if (field.prompt) write_text(screen, *field.prompt);
      console.discard_pending();
      const int row = field.prompt ? field.prompt->row : form_labels[4].row;
      FieldOutcome outcome =
          read_number_field(screen, console, row, *field.text, field.kind);
      // The values may be only partly filled at this point, so the caller can use them only after
      // entered.
      if (outcome == FieldOutcome::stopped) return FormOutcome::stopped;
      if (outcome == FieldOutcome::restart) {
        // The break leaves only the loop over the fields, so the flag carries the restart out to
        // the check below.
        restart = true;
        break;
      }
    }
    if (!restart) return FormOutcome::entered;
  }
}

}  // namespace front
