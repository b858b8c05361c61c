#include "front/app/print_run.h"

#include <chrono>

#include "front/jobs/automatic_port.h"
#include "front/cli/command_line_run.h"
#include "front/cli/progress_line.h"
#include "front/jobs/exchange_log.h"
#include "front/form/form_print.h"
#include "front/form/form_program.h"
#include "front/jobs/print_job.h"
#include "front/jobs/outcome_message.h"
#include "front/jobs/port_link.h"
#include "front/jobs/port_messages.h"
#include "front/jobs/print_progress_line.h"
#include "front/jobs/print_tracker.h"
#include "platform/console/console_keys.h"
#include "platform/display_text.h"
#include "platform/files/file_system.h"
#include "platform/stop_signals.h"
#include "platform/user_output.h"
#include "printer/print_session.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

using Clock = std::chrono::steady_clock;

// Where the terminal does not tell its width.
constexpr int assumed_columns = 80;

// Ctrl-C and SIGTERM cancel, the session then switches the printer off;
// on the terminal (with Enter on Linux), + and - step the speed factor and
// any other key pauses and resumes.
class CommandLineControl final : public printer::PrintControl {
 public:
  // |keys|: standard input is a terminal to read keys from; asked once,
  // not at every line.
  explicit CommandLineControl(bool keys) : keys_(keys) {}

  printer::PrintRequest take_request() override {
    if (!cancelled_ && platform::stop_signal() != 0) {
      cancelled_ = true;
      return printer::PrintRequest::cancel;
    }
    if (cancelled_ || !keys_) return printer::PrintRequest::none;
    switch (platform::take_console_key()) {
      case 0:
        return printer::PrintRequest::none;
      case '+':
        return printer::PrintRequest::faster;
      case '-':
        return printer::PrintRequest::slower;
      default:
        paused_ = !paused_;
        return paused_ ? printer::PrintRequest::pause : printer::PrintRequest::resume;
    }
  }

 private:
  bool keys_;
  bool cancelled_ = false;
  bool paused_ = false;
};

// The progress line on standard error, and the log.
class CommandLineWatch final : public printer::PrintObserver {
 public:
  CommandLineWatch(const PrintPlan& plan, ExchangeLog& log, bool show)
      : tracker_(plan), log_(log), show_(show) {}

  void progress(const printer::PrintProgress& now) override {
    Clock::time_point time = Clock::now();
    for (const std::string& said : tracker_.update(now, time)) message(said);
    if (!show_) return;
    // A few times a second is all a person reads; a pause or a new speed
    // shows at once.
    if (time - shown_at_ < std::chrono::milliseconds(250) && now.paused == shown_paused_ &&
        now.speed_percent == shown_speed_ && now.acknowledged_lines != now.total_lines)
      return;
    shown_at_ = time;
    shown_paused_ = now.paused;
    shown_speed_ = now.speed_percent;
    show_line();
  }

  void exchanged(printer::Direction direction, std::string_view line) override {
    tracker_.exchanged(direction, line, Clock::now());
    log_.add(direction, line);
  }

  void message(std::string_view text) override {
    log_.note(text);
    clear();
    write_error_line(std::string(text));
  }

  void clear() {
    if (shown_) (void)platform::write_error_text(std::string("\r") + erase_to_line_end);
    shown_ = false;
  }

 private:
  void show_line() {
    int columns = platform::error_stream_columns();
    std::string line =
        print_progress_line(tracker_.status(), columns > 0 ? columns : assumed_columns);
    // A terminal gone (SIGHUP) only ends the showing, never the print.
    if (!platform::write_error_text("\r" + line + erase_to_line_end)) show_ = false;
    shown_ = true;
  }

  PrintTracker tracker_;
  ExchangeLog& log_;
  bool show_;
  bool shown_ = false;
  bool shown_paused_ = false;
  int shown_speed_ = 100;
  Clock::time_point shown_at_{};
};

}  // namespace

int list_ports_command(const settings::Config& config) {
  std::vector<platform::FoundSerialPort> found = platform::find_serial_ports("");
  if (found.empty()) {
    write_error_line("aucun port série trouvé (l'imprimante est-elle branchée ?)"_latin1);
    return 0;
  }
  return output_status(platform::write_output_text(ports_listing(found, config)));
}

bool open_print_port(const PrintOptions& options, platform::SerialPort& port) {
  std::string name = options.port;
  std::string error;
  if (name == automatic_port_name &&
      !choose_automatic_port(platform::find_serial_ports(""), name, error)) {
    write_error_line(error);
    return false;
  }
  platform::PortFailure failure;
  if (!port.open(name, options.baud, failure)) {
    write_error_line(port_failure_text(failure));
    return false;
  }
  return true;
}

// False once the refusal is said; a stop signal that ended the file's
// check ends the process as it would.
bool said_refusal(bool done, const std::string& error) {
  if (done) return false;
  if (platform::stop_signal() != 0) platform::reraise_stop_signal();
  write_error_line(error);
  return true;
}

int print_prepared(platform::SerialPort& port, PrintJob& job, const std::string& path,
                   const PrintOptions& options) {
  (void)platform::write_error_text("Impression de "_latin1 + platform::shown_name(path) +
                                   " sur " + platform::shown_name(port.name()) + " à "_latin1 +
                                   std::to_string(options.baud) +
                                   " bauds (Ctrl-C: annuler" +
                                   (platform::console_keys_readable()
                                        ? "; Entrée: pause et reprise; + ou -: vitesse)\n"_latin1
                                        : ")\n"));
  bool keys = platform::console_keys_readable();
  CommandLineControl control(keys);
  CommandLineWatch watch(job.plan(), job.log(), platform::error_stream_is_terminal());
  printer::PrintOutcome outcome = job.run(port, keys, control, watch, options);
  watch.clear();
  (void)platform::write_error_text(job.failure_details(outcome) + job.end_text(outcome) + "\n");
  return print_exit_status(outcome, port);
}

int print_file(platform::SerialPort& port, const std::string& path, bool own_file,
               const PrintOptions& options, const toolpath::EnteredValues* own_values) {
  PrintJob job;
  if (own_values) job.set_own_values(*own_values);
  std::string error;
  if (said_refusal(job.prepare(path, own_file, options, error), error)) return 1;
  return print_prepared(port, job, path, options);
}

int run_print_from_file(const CommandLine& command) {
  // The file first: opening the port restarts most boards, which would end
  // a print the printer runs from its card for a file refused anyway.
  PrintJob job;
  std::string error;
  if (said_refusal(job.check_file(command.print.from_path, false, error), error)) return 1;
  platform::SerialPort port;
  if (!open_print_port(command.print, port)) return 1;
  if (said_refusal(job.open_log(command.print, error), error)) return 1;
  return print_prepared(port, job, command.print.from_path, command.print);
}

int run_generate_then_print(const CommandLine& command) {
  if (platform::names_a_stream(command.output_path)) {
    write_error_line("--print imprime un fichier ordinaire: " +
                     platform::shown_name(command.output_path) +
                     " est un tube ou un périphérique"_latin1);
    return usage_exit_code;
  }
  // The port first: a port that cannot be had is said before the minutes
  // of writing the file.
  platform::SerialPort port;
  if (!open_print_port(command.print, port)) return 1;
  int status = run_command_line(command);
  if (status != 0) return status;
  return print_file(port, command.output_path, true, command.print, &command.values);
}

int run_form_then_print(const CommandLine& command) {
  platform::SerialPort port;
  if (!open_print_port(command.print, port)) return 1;
  return run_form_program(nullptr, [&](platform::Console& console, platform::ScreenModel& screen,
                                        const toolpath::EnteredValues& values) {
    return print_in_form(console, screen, port, command.output_path, command.print, values);
  });
}

}  // namespace front
