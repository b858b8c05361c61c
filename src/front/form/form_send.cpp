/*
 * Shows the sending of the file on the rows the prompts used: a bar, a progress text and a notice.
 * The constructor clears the rows and draws the bar's label and closing edge, so progress only has
 * to add cells. show_outcome then replaces the progress text.
 */
#include "front/form/form_send.h"

#include "front/form/row_wrap.h"
#include "front/form/send_screen_layout.h"
#include "front/jobs/send_progress.h"
#include "platform/display_text.h"
#include "platform/stop_signals.h"

namespace front {

FormSendView::FormSendView(platform::ScreenModel& screen, platform::Console& console)
    : screen_(screen), console_(console) {
  // The prompts have served: the sending takes their rows.
  for (int row : {send_bar_row, send_text_row, send_notice_row}) write_row(row, "");
  screen_.set_cursor(send_label.column, send_label.row);
  screen_.write(send_label.bytes);
  screen_.set_cursor(send_bar_first_column + send_bar_cells, send_bar_row);
  screen_.write(&bar_end, 1);
  console_.repaint();
}

void FormSendView::write_row(int row, const std::string& latin1) {
  write_shown_row(row, platform::display_as_latin1(latin1));
}

// Expects text already in its displayed form, since show_outcome converts before it wraps.
void FormSendView::write_shown_row(int row, std::string text) {
  text.resize(send_row_width, ' ');
  screen_.set_cursor(text_column, row);
  screen_.write(text);
}

void FormSendView::notice(const std::string& latin1) {
  write_row(send_notice_row, latin1);
  console_.repaint();
}

// Returns false once a stop is requested, before drawing anything.
bool FormSendView::progress(std::uint64_t sent, std::uint64_t total) {
  if (platform::stop_signal() != 0) return false;
  if (total == 0) return true;
  // Multiplied first: a quarter sent fills a quarter of the cells, where dividing first would give
  // 0.
  int cells = static_cast<int>(sent * send_bar_cells / total);
  // bar_cells_ counts the cells already drawn, so the bar never shrinks.
  for (; bar_cells_ < cells; ++bar_cells_) {
    screen_.set_cursor(send_bar_first_column + bar_cells_, send_bar_row);
    screen_.write(&bar_cell, 1);
  }
  auto now = std::chrono::steady_clock::now();
  // Time runs from the first report with a total, not from construction.
  if (!started_) {
    started_ = true;
    first_ = now;
  }
  write_row(send_text_row,
            send_progress_text(sent, total, std::chrono::duration<double>(now - first_).count()));
  console_.repaint_if_due();
  return true;
}

void FormSendView::show_outcome(const std::string& latin1) {
  std::vector<std::string> rows =
      wrap_rows(platform::display_as_latin1(latin1), send_row_width, send_outcome_rows);
  // An empty outcome still wipes the progress text.
  if (rows.empty()) rows.emplace_back();
  // Only the rows it needs: a short outcome leaves the notice under it.
  int row = send_text_row;
  for (std::string& shown : rows) write_shown_row(row++, std::move(shown));
  console_.repaint();
}

}  // namespace front
