#pragma once

#include "front/form/form_layout.h"

// The sending, drawn in the form's frame once the file is in place: its bar
// on the row of the first prompt, its figures and then its outcome on the
// row under it, the host's notices on the last prompt's row. Its rows are
// written from the text column and padded to send_row_width.
namespace front {

// Everything between the text column and the frame's right edge.
constexpr int send_row_width = frame_right_column - text_column;

inline constexpr FormText send_label{text_column, calibration_prompt.row, "Envoi:            |"};
constexpr int send_bar_row = send_label.row;
constexpr int send_bar_first_column = text_column + static_cast<int>(send_label.bytes.size());
constexpr int send_bar_cells = 80;

constexpr int send_text_row = temperature_prompt.row;
constexpr int send_notice_row = speed_prompt.row;
// The outcome wraps over the notice and the summary under it, down to the
// frame's bottom line (the shell gets them both again after the form).
constexpr int send_outcome_rows = summary_row + summary_rows - send_text_row;
static_assert(send_text_row + send_outcome_rows <= frame_top_row + frame_inner_rows);

}  // namespace front
