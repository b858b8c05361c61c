/*
 * Runs a print inside the form's frame, from preparing the job to the exit status. print_in_form
 * hands the job two objects that share the console and the screen: PrintScreenKeys turns typed
 * keys into requests, and FormWatch logs and draws what the session reports. Requests are pulled
 * one at a time through take_request, while progress and messages are pushed to the watch. The
 * console is closed before anything is written to the error output.
 */
#include "front/form/form_print.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "front/form/print_screen_layout.h"
#include "front/jobs/outcome_message.h"
#include "front/jobs/print_job.h"
#include "front/jobs/print_progress_line.h"
#include "front/jobs/print_tracker.h"
#include "platform/display_text.h"
#include "platform/stop_signals.h"
#include "platform/user_output.h"
#include "printer/print_messages.h"

namespace front {

namespace {

// Works for capital letters only, whose key codes follow one another from letter_a: 'C' gives
// letter_a + 2.
constexpr std::uint16_t key_of(char letter) {
  return static_cast<std::uint16_t>(platform::virtual_key::letter_a + (letter - 'A'));
}

// |latin1| may name a port or quote the printer: marked names shown as the
// form's cells show them.
void write_row(platform::ScreenModel& screen, int row, std::string_view latin1) {
  // Cut, then padded to the same width, so that a short text wipes what a longer one left on the
  // row.
  std::string text = platform::display_as_latin1(latin1).substr(0, print_row_width);
  text.resize(print_row_width, ' ');
  screen.set_cursor(text_column, row);
  screen.write(text);
}

void write_row(platform::ScreenModel& screen, const FormText& text) {
  write_row(screen, text.row, text.bytes);
}

// exchanged feeds the tracker without drawing; progress later reads the tracker's status and
// paints it.
class FormWatch final : public printer::PrintObserver {
 public:
  FormWatch(platform::Console& console, platform::ScreenModel& screen, PrintJob& job)
      : console_(console), screen_(screen), job_(job), tracker_(job.plan()) {}

  void progress(const printer::PrintProgress& now) override {
    // What the tracker has to say goes through message, so it is logged as well as shown; of
    // several, the last stays on the row.
    for (const std::string& said : tracker_.update(now, std::chrono::steady_clock::now()))
      message(said);
    screen_.set_cursor(print_sent_column, print_sent_label.row);
    std::string sent(now.text.substr(0, print_sent_width));
    sent.resize(print_sent_width, ' ');
    screen_.write(sent);
    // Multiplied before dividing, since the integer quotient of the two counts would be 0 until
    // the last line. With 50 of 200 lines acknowledged, a quarter of the columns is filled.
    int filled = now.total_lines == 0 ? 0
                                      : static_cast<int>(now.acknowledged_lines *
                                                         print_bar_columns / now.total_lines);
    std::string bar(static_cast<std::size_t>(filled), bar_cell);
    bar.resize(print_bar_columns, ' ');
    screen_.set_cursor(progress_bar_first_column, progress_row);
    screen_.write(bar);
    // Whole percents, in the generation's form.
    std::string percent = "  " + std::to_string(now.total_lines == 0
                                                    ? 0
                                                    : now.acknowledged_lines * 100 / now.total_lines) +
                          " %";
    percent.resize(print_percent_width, ' ');
    screen_.set_cursor(print_percent_column, progress_row);
    screen_.write(percent);

    // Read after the update above, so the rows below match this report.
    const PrintStatus status = tracker_.status();
    write_row(screen_, print_status_label.row,
              std::string(print_status_label.bytes) +
                  print_progress_line(status, print_status_columns, PrinterState::apart));
    write_row(screen_, print_printer_label.row,
              std::string(print_printer_label.bytes) + printer_state_text(status));
    console_.repaint_if_due();
  }

  void exchanged(printer::Direction direction, std::string_view line) override {
    tracker_.exchanged(direction, line, std::chrono::steady_clock::now());
    job_.log().add(direction, line);
  }

  // Repaints at once, where progress waits until a repaint is due.
  void message(std::string_view text) override {
    job_.log().note(text);
    write_row(screen_, print_message_row, text);
    console_.repaint();
  }

 private:
  platform::Console& console_;
  platform::ScreenModel& screen_;
  PrintJob& job_;
  PrintTracker tracker_;
};

}  // namespace

// Gives at most one request a call; the others typed with it wait in pending_ for the next calls.
printer::PrintRequest PrintScreenKeys::take_request() {
  // Looked at before the keys, so a stop request needs no confirmation; cancelled_ keeps it from
  // being answered twice.
  if (!cancelled_ && platform::stop_signal() != 0) return cancel();
  console_.take_typed_records(records_);
  for (const platform::KeyRecord& record : records_) {
    // Releases must be skipped: the release of the cancel key would otherwise answer the question
    // its press had just asked.
    if (!record.key_down || cancelled_) continue;
    if (confirming_) {
      // Any key closes the question, and one that does not confirm is used up here without its
      // usual effect.
      confirming_ = false;
      write_row(screen_, print_keys);
      if (record.virtual_key == key_of(print_confirm_key)) return cancel();
      continue;
    }
    const std::uint16_t key = record.virtual_key;
    if (key == key_of(print_pause_key)) {
      // Flips when the key is read, not when the request is taken, so "pp" queues a pause and then
      // a resume.
      paused_ = !paused_;
      pending_.push_back(paused_ ? printer::PrintRequest::pause : printer::PrintRequest::resume);
    } else if (key == platform::virtual_key::plus || key == platform::virtual_key::keypad_add) {
      pending_.push_back(printer::PrintRequest::faster);
    } else if (key == platform::virtual_key::minus ||
               key == platform::virtual_key::keypad_subtract) {
      pending_.push_back(printer::PrintRequest::slower);
    } else if (key == key_of(print_cancel_key) || key == platform::virtual_key::escape) {
      confirming_ = true;
      write_row(screen_, print_confirm);
    }
  }
  console_.repaint_if_due();
  // After a cancel, what is still queued stays there: "+ao" typed together returns the cancel, and
  // the faster before it is never handed out.
  if (cancelled_ || pending_.empty()) return printer::PrintRequest::none;
  const printer::PrintRequest request = pending_.front();
  pending_.pop_front();
  return request;
}

printer::PrintRequest PrintScreenKeys::cancel() {
  cancelled_ = true;
  write_row(screen_, print_cancelling_label.row,
            std::string(print_cancelling_label.bytes) + printer::switching_off_text());
  console_.repaint();
  return printer::PrintRequest::cancel;
}

int print_in_form(platform::Console& console, platform::ScreenModel& screen,
                  platform::SerialPort& port, const std::string& path,
                  const PrintOptions& options, const toolpath::EnteredValues& own_values) {
  PrintJob job;
  job.set_own_values(own_values);
  std::string error;
  if (!job.prepare(path, true, options, error)) {
    console.close();
    write_error_line(error);
    return 1;
  }
  screen.set_cursor(print_sent_label.column, print_sent_label.row);
  screen.write(print_sent_label.bytes);
  for (int row : print_cleared_rows) write_row(screen, row, "");
  write_row(screen, print_keys);
  // Keys typed before the keys' row was up do not reach the print.
  console.discard_pending();
  console.repaint();

  PrintScreenKeys control(console, screen);
  FormWatch watch(console, screen, job);
  printer::PrintOutcome outcome = job.run(port, true, control, watch, options);

  // Used twice: cut to the row's width on the screen, and in full after the failure details once
  // the console is closed.
  std::string end = job.end_text(outcome);
  write_row(screen, print_end_row, end);
  write_row(screen, print_last_key);
  // A key pressed during the print must not end the wait below before the end has been read.
  console.discard_pending();
  console.repaint();
  // A terminal that went away (the print went on without it) or a stop
  // ends this wait at once.
  if (platform::stop_signal() == 0) (void)console.wait_for_key_press();
  console.close();
  (void)platform::write_error_text(job.failure_details(outcome) + end + "\n");
  return print_exit_status(outcome, port);
}

}  // namespace front
