#pragma once

#include <string_view>

#include "front/form/form_layout.h"
#include "text/latin1_literal.h"

// The print screen, drawn in the form's frame once the file is written: it
// takes the echo's, the bar's and the completion's rows, and those of the
// prompts, whose values are done with. Its rows are written from the text
// column and padded to print_row_width.
namespace front {

// Stops one column short of the frame's inner edge.
constexpr int print_row_width = frame_right_column - text_column - 1;

// The line being sent, over the generation's echo ("Ecriture gcode:").
inline constexpr FormText print_sent_label{text_column, echo_row, "Impression:       "};
constexpr int print_sent_column = echo_column;
constexpr int print_sent_width = echo_width;

// The bar of acknowledged lines, over the generation's, up to the cell
// before the percentage; the percentage in whole percents ("  97 %"),
// padded over the widest the generation left there ("  100 %").
constexpr int print_bar_columns = progress_text_column - 1 - progress_bar_first_column;
constexpr int print_percent_column = progress_text_column;
constexpr int print_percent_width = 7;

// The progress line (from the print job) after its label, on the
// completion's row. The progress line keeps one column short of what it
// is given, so it is given one more than the room after the label.
inline constexpr FormText print_status_label{text_column, completion_row,
                                             "Etat:             "};
constexpr int print_status_columns =
    print_row_width - static_cast<int>(print_status_label.bytes.size()) + 1;

// The letters that the keys' texts name (Esc asks as the cancel key does);
// the speed factor goes up and down with + and -, of the main keyboard or
// the keypad.
constexpr char print_pause_key = 'P';
constexpr char print_cancel_key = 'A';
constexpr char print_confirm_key = 'O';

// The keys, then the same row for the cancel's question and the end line.
inline constexpr FormText print_keys{
    text_column, calibration_prompt.row,
    "Touches:          P pause / reprise    A annuler    + / - vitesse"};
inline constexpr FormText print_confirm{
    text_column, print_keys.row,
    "Annuler l'impression ? O pour confirmer, une autre touche pour continuer"};
// Followed by the session's own words for the switch-off.
inline constexpr FormText print_cancelling_label{text_column, print_keys.row, "Annulation: "};
constexpr int print_end_row = print_keys.row;

// The session's messages, then the last key's invitation.
constexpr int print_message_row = temperature_prompt.row;
inline constexpr FormText print_last_key{text_column, print_message_row,
                                         "Une touche pour finir."_latin1};

// The heaters and the speed factor, on the last prompt's row.
inline constexpr FormText print_printer_label{text_column, speed_prompt.row,
                                              "Imprimante:       "};

// Emptied as the screen starts: the three prompts' rows.
inline constexpr int print_cleared_rows[] = {print_keys.row, print_message_row,
                                             speed_prompt.row};

}  // namespace front
