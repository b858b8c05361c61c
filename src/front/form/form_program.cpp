#include "front/form/form_program.h"

#include <exception>
#include <new>
#include <string>

#include "front/form/form.h"
#include "front/form/form_layout.h"
#include "front/form/form_send.h"
#include "front/form/form_view.h"
#include "front/form/terminal_refusals.h"
#include "front/jobs/outcome_message.h"
#include "front/jobs/run_generation.h"
#include "platform/console/console.h"
#include "platform/display_text.h"
#include "platform/console/screen_model.h"
#include "platform/stop_signals.h"
#include "platform/user_output.h"
#include "summary/summary_text.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

// The one line that the shell shows for a run that did not write the file.
void report_failure(const GenerationResult& result) {
  write_error_line(describe_failure(result, platform::shown_name(default_output_name)));
}

// Ends the program after a stop request, or after the terminal went away.
[[noreturn]] void end_stopped(platform::Console& console, const std::string& what) {
  console.close();
  write_error_line(what);
  platform::reraise_stop_signal();
}

int run_form(platform::Console& console, platform::ScreenModel& screen, FormAfterWritten* after,
             const FormFollowUp& follow_up) {
  console.set_title(window_title);

  toolpath::EnteredValues values;
  if (run_screen_cycle(screen, console, values) == FormOutcome::stopped)
    end_stopped(console, "interrompu" + untouched_note(default_output_name));

  FormView view(screen, console);
  console.discard_pending();
  GenerationOptions options;
  options.digest = after != nullptr;
  GenerationResult result = run_generation(values, {default_output_name}, view, options);
  if (result.outcome != GenerationOutcome::written) {
    console.close();
    report_failure(result);
    if (result.outcome == GenerationOutcome::stopped) platform::reraise_stop_signal();
    return 1;
  }

  // Keys pressed while the file was written do not skip the last screen;
  // dropped before it shows, so that a key pressed once it is up counts.
  console.discard_pending();
  show_completion(screen, summary::summary_lines(*result.figures));
  console.repaint();
  std::string sent_line;
  const int sent_status = after ? after->run(screen, console, result.sha256_hex, sent_line) : 0;
  if (after) console.discard_pending();
  if (follow_up) {
    int status = follow_up(console, screen, values);
    (void)platform::write_output_text(std::string("Fichier créé: "_latin1) + default_output_name +
                                      " (dans répertoire courant)\n"_latin1);
    return status;
  }
  bool pressed = console.wait_for_key_press();
  console.close();
  // The file is in place whether or not this line gets out; the exit
  // status says so.
  (void)platform::write_output_text(std::string("Fichier créé: "_latin1) + default_output_name +
                                    " (dans répertoire courant)\n"_latin1 +
                                    summary::summary_text(*result.figures) +
                                    (sent_line.empty() ? "" : sent_line + "\n"));
  if (!pressed) platform::reraise_stop_signal();
  return sent_status;
}

}  // namespace

int run_form_program(FormAfterWritten* after, const FormFollowUp& follow_up) {
  platform::ScreenModel screen;
  platform::ConsoleOpening opening =
      platform::open_terminal_console(screen, {minimum_terminal_size, too_small_lines});
  if (!opening.console) {
    (void)platform::write_error_text(console_refusal_text(opening) + "\n");
    return 1;
  }
  try {
    return run_form(*opening.console, screen, after, follow_up);
  } catch (const std::bad_alloc&) {
    opening.console->close();
    write_out_of_memory_line();
    return 1;
  } catch (const std::exception& e) {
    opening.console->close();
    write_error_line(std::string("erreur interne: ") + e.what() +
                     untouched_note(default_output_name));
    return 1;
  }
}

}  // namespace front
