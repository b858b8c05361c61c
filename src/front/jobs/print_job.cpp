/*
 * Runs one print from file to closing words. check_file reads the file once to build the plan and
 * opens it again for sending; run then drives the session over a PortLink, with a JournalWatch
 * placed between it and the caller's observer. end_text and failure_details look back on that run
 * through the elapsed time, the plan and the log, so they belong after it. print_exit_status
 * closes the port and turns the outcome into the process's status.
 */
#include "front/jobs/print_job.h"

#include "front/jobs/port_link.h"
#include "front/jobs/print_journal_watch.h"
#include "platform/display_text.h"
#include "platform/stop_signals.h"
#include "settings/config_location.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

// Ctrl-C while a large file is read ends the reading.
bool stop_requested() { return platform::stop_signal() != 0; }

// Gives the reader the name to show in its errors and the question to ask to know whether to give
// up.
printer::FileChecking checking_of(const std::string& path) {
  return {platform::shown_name(path), stop_requested};
}

bool plan_file(const std::string& path, printer::LineRules rules, PrintPlan& plan,
               std::string& error) {
  printer::FileLines lines;
  if (!lines.open(path, rules, error, checking_of(path))) return false;
  std::string_view text;
  std::uint64_t file_line = 0;
  for (std::uint64_t planned = 0;; ++planned) {
    if (planned % 4096 == 0 && stop_requested()) {
      error = "lecture de "_latin1 + platform::shown_name(path) + " interrompue";
      return false;
    }
    printer::LineRead read = lines.next(text, file_line);
    if (read == printer::LineRead::end) break;
    if (read == printer::LineRead::failed) {
      error = lines.error();
      return false;
    }
    plan.add_line(file_line, text);
  }
  // Reached only when the whole file was read; a plan left by a failed or interrupted reading is
  // never finished.
  plan.finish();
  return true;
}

}  // namespace

bool PrintJob::prepare(const std::string& path, bool own_file, const PrintOptions& options,
                       std::string& error) {
  // The log is opened only once the file has passed, so a refused file leaves no log behind.
  return check_file(path, own_file, error) && open_log(options, error);
}

bool PrintJob::check_file(const std::string& path, bool own_file, std::string& error) {
  path_ = path;
  printer::LineRules rules = own_file ? printer::LineRules::verbatim : printer::LineRules::cleaned;
  // plan_file read through a reader of its own, so lines_ starts at the first line. Both use the
  // same rules, or the lines sent would not be those planned.
  return plan_file(path, rules, plan_, error) &&
         lines_.open(path, rules, error, checking_of(path));
}

void PrintJob::set_own_values(const toolpath::EnteredValues& values) {
  // The fields are copied into strings of their own, so |values| need not live until the print.
  own_values_ = journal::OwnValues{std::string(toolpath::field_text(values.calibration)),
                                   std::string(toolpath::field_text(values.temperature)),
                                   std::string(toolpath::field_text(values.speed))};
}

bool PrintJob::open_log(const PrintOptions& options, std::string& error) {
  // An empty path means no log file was asked for, and counts as success.
  return options.log_path.empty() || log_.open(options.log_path, error);
}

// check_file must have succeeded before: the session sends from lines_, and the watch uses plan_.
printer::PrintOutcome PrintJob::run(platform::SerialPort& port, bool watch_console,
                                    printer::PrintControl& control,
                                    printer::PrintObserver& observer,
                                    const PrintOptions& options) {
  // Eleven hours do not end with a closed window or a dropped session.
  platform::keep_running_on_hang_up();
  PortLink link(port);
  link.watch_console(watch_console);
  printer::PrintTimings timings;
  timings.receive_buffer_bytes = options.receive_buffer_bytes;
  printer::PortLabel label{port.name(), static_cast<unsigned>(options.baud)};
  std::optional<std::string> folder;
  // Stays empty when no state folder is found; the print goes on all the same.
  if (std::optional<settings::ConfigPlace> state = settings::state_folder()) folder = state->path;
  // Read again for its digest: what the journal names is the file's bytes,
  // not the lines planned from them.
  std::optional<JournalFile> file{JournalFile{}};
  std::string file_reason;
  // A file that cannot be described does not stop the print: the watch gets no file, but the
  // reason why.
  if (describe_journal_file(path_, *file, file_reason))
    file->own_values = own_values_;
  else
    file.reset();
  // Passed to run_print in place of |observer|, which it is given here.
  JournalWatch watch(observer, plan_, folder, file, file_reason, port.name());
  watch.begin();
  auto start = std::chrono::steady_clock::now();
  log_.start_clock();
  printer::PrintOutcome outcome = printer::run_print(link, lines_, control, watch, timings,
                                                     printer::steady_print_clock(), label);
  watch.ended(outcome);
  // Kept for end_text, which would otherwise report a duration of 0.
  elapsed_seconds_ =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}

std::string PrintJob::where_text(const printer::PrintOutcome& outcome) const {
  if (outcome.stopped_at_file_line == 0) return {};
  return " à la ligne "_latin1 + std::to_string(outcome.stopped_at_file_line) + " (couche " +
         std::to_string(plan_.layer_at(outcome.stopped_at_file_line)) + "/" +
         std::to_string(plan_.layers()) + ")";
}

std::string PrintJob::end_text(const printer::PrintOutcome& outcome) const {
  std::string elapsed = duration_text(elapsed_seconds_);
  switch (outcome.result) {
    case printer::PrintResult::printed:
      // Lines added to the file after its opening were not sent, and the user has to be told.
      if (lines_.grew())
        return "Impression terminée en "_latin1 + elapsed +
               "; le fichier s'est allongé pendant l'impression : les lignes ajoutées "
               "n'ont pas été imprimées"_latin1;
      return "Impression terminée en "_latin1 + elapsed;
    case printer::PrintResult::cancelled:
      // The heating is said to be off only when switched_off is set; otherwise the user is warned
      // that it may not be.
      return "Impression annulée après "_latin1 + elapsed + where_text(outcome) +
             (outcome.switched_off ? "; chauffe, ventilateur et moteurs coupés"_latin1
                                   : "; l'imprimante n'a pas confirmé l'arrêt de la chauffe"_latin1);
    case printer::PrintResult::failed:
      break;
  }
  std::string text = "Impression échouée après "_latin1 + elapsed + where_text(outcome) + ": " +
                     outcome.message;
  if (!outcome.printer_said.empty())
    text += " (l'imprimante a dit: " + platform::shown_name(outcome.printer_said) + ")";
  return text;
}

std::string PrintJob::failure_details(const printer::PrintOutcome& outcome) const {
  // With a log file the exchanges are already there, so nothing is repeated.
  if (outcome.result != printer::PrintResult::failed || log_.to_file()) return {};
  std::string kept = log_.kept();
  if (kept.empty()) return {};
  return "Derniers échanges avec l'imprimante (> envoyé, < reçu):\n"_latin1 + kept;
}

int print_exit_status(const printer::PrintOutcome& outcome, platform::SerialPort& port) {
  // Closed first because a process ended by its signal runs no destructors.
  port.close();
  // The signal goes before the outcome, so the parent process sees a death by signal rather than a
  // status.
  if (platform::stop_signal() != 0) platform::reraise_stop_signal();
  switch (outcome.result) {
    case printer::PrintResult::printed:
      return 0;
    case printer::PrintResult::cancelled:
      return cancelled_by_key_exit_code;
    case printer::PrintResult::failed:
      break;
  }
  return 1;
}

}  // namespace front
