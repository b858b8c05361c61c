#include "front/jobs/print_job.h"

#include "front/jobs/port_link.h"
#include "platform/display_text.h"
#include "platform/stop_signals.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

bool plan_file(const std::string& path, printer::LineRules rules, PrintPlan& plan,
               std::string& error) {
  printer::FileLines lines;
  if (!lines.open(path, rules, error)) return false;
  std::string_view text;
  std::uint64_t file_line = 0;
  for (;;) {
    printer::LineRead read = lines.next(text, file_line);
    if (read == printer::LineRead::end) break;
    if (read == printer::LineRead::failed) {
      error = lines.error();
      return false;
    }
    plan.add_line(file_line, text);
  }
  plan.finish();
  return true;
}

}  // namespace

bool PrintJob::prepare(const std::string& path, bool own_file, const PrintOptions& options,
                       std::string& error) {
  printer::LineRules rules = own_file ? printer::LineRules::verbatim : printer::LineRules::cleaned;
  if (!plan_file(path, rules, plan_, error) || !lines_.open(path, rules, error)) return false;
  return options.log_path.empty() || log_.open(options.log_path, error);
}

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
  auto start = std::chrono::steady_clock::now();
  log_.start_clock();
  printer::PrintOutcome outcome = printer::run_print(link, lines_, control, observer, timings,
                                                     printer::steady_print_clock(), label);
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
      return "Impression terminée en "_latin1 + elapsed;
    case printer::PrintResult::cancelled:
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
  if (outcome.result != printer::PrintResult::failed || log_.to_file()) return {};
  std::string kept = log_.kept();
  if (kept.empty()) return {};
  return "Derniers échanges avec l'imprimante (> envoyé, < reçu):\n"_latin1 + kept;
}

int print_exit_status(const printer::PrintOutcome& outcome, platform::SerialPort& port) {
  port.close();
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
