/*
 * Writes the generation's progress into the form's screen model: bar cells and percentage, the
 * echoed line, the closing mark of the bar and finally the completion text with its summary. Each
 * write sets the cursor first, so the callbacks don't depend on where the previous one left it.
 * The echo callback also carries the stop request back to its caller, by returning false.
 */
#include "front/form/form_view.h"

#include "front/jobs/run_generation.h"
#include "platform/stop_signals.h"

namespace front {

std::string completion_text() {
  return std::string(completion_label.bytes) + default_output_name +
         std::string(completion_place);
}

void FormView::on_progress(int cell, const char* text, int length) {
  screen_.set_cursor(progress_bar_first_column + cell, progress_row);
  screen_.write(&bar_cell, 1);
  screen_.set_cursor(progress_text_column, progress_row);
  screen_.write(text, length);
}

bool FormView::on_echo(std::uint64_t line_count, const char* echo) {
  screen_.set_cursor(echo_column, echo_row);
  screen_.write<echo_width>(echo);
  // A look at the clock every thousand lines or so keeps the cost of the
  // repaints out of the per-line path.
  if ((line_count & 1023) == 0) console_.repaint_if_due();
  return platform::stop_signal() == 0;
}

void FormView::on_end_marker(int cell) {
  screen_.set_cursor(progress_bar_first_column + cell, progress_row);
  screen_.write(&bar_end, 1);
}

void show_completion(platform::ScreenModel& screen, const std::vector<std::string>& summary) {
  screen.set_cursor(completion_label.column, completion_label.row);
  screen.write(completion_text());
  // Lines past summary_rows are dropped, which keeps a long summary off the rows below.
  for (std::size_t i = 0; i < summary.size() && i < summary_rows; ++i) {
    screen.set_cursor(text_column, summary_row + static_cast<int>(i));
    screen.write(summary[i]);
  }
}

}  // namespace front
