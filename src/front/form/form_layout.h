#pragma once

#include <cstdint>
#include <string_view>

#include "front/jobs/field_rules.h"
#include "platform/console/console.h"
#include "text/latin1_literal.h"

// The form's screen: where each text, the frame, the echo and the bar stand.
// The print and send screens that follow it in the same frame have theirs
// beside it (print_screen_layout.h, send_screen_layout.h).
namespace front {

// A text of the form: where it stands and its bytes (ISO-8859-1).
struct FormText {
  int column;
  int row;
  std::string_view bytes;
};

// The frame's right edge is column 118 and the last prompt is row 18; a
// few rows below it stay free for the error and completion lines.
inline constexpr platform::TerminalSize minimum_terminal_size{119, 22};

// The terminal window's title while the form is up.
inline constexpr std::string_view window_title = "Halvorimbastic | Magis";

// Labels, prompts, the error and the completion line start here.
constexpr int text_column = 4;

constexpr std::int16_t frame_top_row = 9;
constexpr int frame_left_column = 1;
constexpr int frame_right_column = 118;
constexpr int frame_inner_rows = 12;  // rows top to top + 11; the bottom line tops the next

// Each line's echo follows "Ecriture gcode:   ".
constexpr int echo_column = 22;
constexpr int echo_row = 13;
constexpr int echo_width = 47;

// The bar follows the "|" of "Progression:      |"; an invalid value's
// error message is shown over it.
constexpr int progress_row = 14;
constexpr int progress_bar_first_column = 23;
constexpr int progress_text_column = 106;

// A bar's filled cell, and the edge that closes the generation's and the
// sending's bars (their labels end with the opening one).
constexpr char bar_cell = '=';
constexpr char bar_end = '|';

constexpr int completion_row = 15;
// Then the file's name and where it is.
inline constexpr FormText completion_label{text_column, completion_row,
                                           "Fichier créé:     "_latin1};
inline constexpr std::string_view completion_place = " (dans répertoire courant)"_latin1;
// What the print will take: the free rows under the last prompt, above the
// frame's bottom line.
constexpr int summary_row = 19;
constexpr int summary_rows = 2;

// The title, in dark yellow, and the labels, in light grey, in the order
// they are drawn.
inline constexpr FormText form_title{35, 4, "Halvorimbastic - Impression 3d magis rodeza"};
inline constexpr FormText form_labels[] = {
    {text_column, 11, "Objet 3d:         visière"_latin1},
    {text_column, 12, "Version:          1.0.7 - 10/03/2022"},
    {text_column, echo_row, "Ecriture gcode:   "},
    {text_column, progress_row, "Progression:      |"},
};

// Drawn with the form; the two others just before their fields.
inline constexpr FormText calibration_prompt{
    text_column, 16,
    "Entrez valeur calibrage plateau (valeur comprise entre -40.000 et 200.000):"};
inline constexpr FormText temperature_prompt{
    text_column, 17,
    "Entrez valeur température chauffe (dépend du filament comprise entre 170 et 270):"_latin1};
inline constexpr FormText speed_prompt{
    text_column, 18,
    "Entrez valeur vitesse d'impression (230 fortement conseillé maximum 600):"_latin1};

inline constexpr FormText error_message{
    text_column, progress_row, "Erreur:           nombre entré invalide"_latin1};
// Written over its start once its time is over, before the form starts over.
inline constexpr FormText error_message_blank{error_message.column, error_message.row,
                                              "                              "};

constexpr const FormText& field_prompt(FieldKind kind) {
  switch (kind) {
    case FieldKind::calibration: return calibration_prompt;
    case FieldKind::temperature: return temperature_prompt;
    case FieldKind::speed: return speed_prompt;
  }
  return calibration_prompt;
}

}  // namespace front
