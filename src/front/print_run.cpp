/*
 * Prints a G-code file through a serial port from the command line. Three entry points open the
 * port, have the file written first where that is asked, and hand both to one common routine. That
 * routine reads the file once to build the plan and again to send it, then turns the outcome into
 * a closing line and an exit status. During the print, one object passes on a stop signal as a
 * cancel, and another feeds the time estimate, the progress line and the log. Messages go to
 * standard error; the port listing alone goes to standard output.
 */
#include "front/print_run.h"

#include <chrono>

#include "front/automatic_port.h"
#include "front/command_line_run.h"
#include "front/exchange_log.h"
#include "front/form_program.h"
#include "front/outcome_message.h"
#include "front/port_link.h"
#include "front/print_plan.h"
#include "front/print_progress_line.h"
#include "platform/display_text.h"
#include "platform/file_system.h"
#include "platform/stop_signals.h"
#include "platform/user_output.h"
#include "printer/file_lines.h"
#include "printer/print_session.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

using Clock = std::chrono::steady_clock;

// Where the terminal does not tell its width.
constexpr int assumed_columns = 80;

// Ctrl-C and SIGTERM cancel; the session then switches the printer off.
class SignalControl final : public printer::PrintControl {
 public:
  // Gives the cancel once: the flag turns later calls into none. The signal itself is looked at
  // again by print_file when the print is over.
  printer::PrintRequest take_request() override {
    if (!cancelled_ && platform::stop_signal() != 0) {
      cancelled_ = true;
      return printer::PrintRequest::cancel;
    }
    return printer::PrintRequest::none;
  }

 private:
  bool cancelled_ = false;
};

// The progress line on standard error, and the log.
class CommandLineWatch final : public printer::PrintObserver {
 public:
  CommandLineWatch(const PrintPlan& plan, ExchangeLog& log, bool show)
      : plan_(plan), log_(log), show_(show) {}

  // The estimate and the kept copy are updated before the throttle, so a skipped drawing loses
  // nothing. With reports at 0, 100, 200 and 300 ms, those at 0 and 300 are drawn. The report that
  // acknowledges the last line is drawn however soon it comes.
  void progress(const printer::PrintProgress& now) override {
    Clock::time_point time = Clock::now();
    time_left_.update(time, plan_.seconds_before(now.file_line + 1), now.heating_wait);
    last_ = now;
    last_.text = {};
    if (!show_) return;
    // A few times a second is all a person reads; a pause shows at once.
    if (time - shown_at_ < std::chrono::milliseconds(250) && now.paused == shown_paused_ &&
        now.acknowledged_lines != now.total_lines)
      return;
    shown_at_ = time;
    shown_paused_ = now.paused;
    show_line();
  }

  void exchanged(printer::Direction direction, std::string_view line) override {
    log_.add(direction, line);
  }

  // The progress line is wiped first, or the message would start in the middle of it; the next
  // report drawn brings it back.
  void message(std::string_view text) override {
    log_.note(text);
    clear();
    write_error_line(std::string(text));
  }

  // Goes back to the start of the line and erases to its end. Nothing is written when no line is
  // showing, which keeps these escape codes out of a redirected standard error.
  void clear() {
    if (shown_) (void)platform::write_error_text("\r\x1B[K");
    shown_ = false;
  }

  const printer::PrintProgress& last() const { return last_; }

 private:
  void show_line() {
    // Asked at each drawing, so a resized window is followed.
    int columns = platform::error_stream_columns();
    PrintStatus status;
    status.acknowledged_lines = last_.acknowledged_lines;
    status.total_lines = last_.total_lines;
    status.layer = plan_.layer_at(last_.file_line);
    status.layers = plan_.layers();
    status.temperatures = last_.temperatures;
    status.paused = last_.paused;
    status.heating = last_.heating_wait;
    status.seconds_left = time_left_.seconds_left(plan_.total_seconds());
    std::string line = print_progress_line(status, columns > 0 ? columns : assumed_columns);
    // A terminal gone (SIGHUP) only ends the showing, never the print.
    if (!platform::write_error_text("\r" + line + "\x1B[K")) show_ = false;
    shown_ = true;
  }

  // Both are borrowed and must outlive the watch; print_file declares them before it.
  const PrintPlan& plan_;
  ExchangeLog& log_;
  // Starts as whether standard error is a terminal, and stays false after a failed write.
  bool show_;
  bool shown_ = false;
  bool shown_paused_ = false;
  Clock::time_point shown_at_{};
  TimeLeft time_left_;
  printer::PrintProgress last_{};
};

// The first pass over the file, for the plan alone. |rules| must be those of the printing pass, so
// that a file line number means the same line in both. On false, |error| is set and |plan| may
// hold only part of the file, without its finish().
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

std::string where_text(const printer::PrintOutcome& outcome, const PrintPlan& plan) {
  if (outcome.stopped_at_file_line == 0) return {};
  return " \xE0 la ligne " + std::to_string(outcome.stopped_at_file_line) + " (couche " +
         std::to_string(plan.layer_at(outcome.stopped_at_file_line)) + "/" +
         std::to_string(plan.layers()) + ")";
}

}  // namespace

int list_ports_command() {
  std::vector<platform::FoundSerialPort> found = platform::find_serial_ports("");
  if (found.empty()) {
    // The literal is split after \xE9 because a hexadecimal escape takes every hex digit that
    // follows, and the "e" would be one. Finding no port is still a success, with nothing on
    // standard output.
    write_error_line("aucun port s\xE9rie trouv\xE9 (l'imprimante est-elle branch\xE9" "e ?)");
    return 0;
  }
  return output_status(platform::write_output_text(ports_listing(found)));
}

// On false the reason has already been written, so callers just return 1. The name is replaced
// only for "auto"; any other goes to open() as given.
bool open_print_port(const PrintOptions& options, platform::SerialPort& port) {
  std::string name = options.port;
  std::string error;
  if (name == automatic_port_name &&
      !choose_automatic_port(platform::find_serial_ports(""), name, error)) {
    write_error_line(error);
    return false;
  }
  if (!port.open(name, options.baud, error)) {
    write_error_line(error);
    return false;
  }
  return true;
}

// Expects |port| to be open already. Returns 0 once printed, 1 on a failure, and the cancel code
// for a cancel without a stop signal.
int print_file(platform::SerialPort& port, const std::string& path, bool own_file,
               const PrintOptions& options) {
  printer::LineRules rules = own_file ? printer::LineRules::verbatim : printer::LineRules::cleaned;
  std::string error;
  PrintPlan plan;
  printer::FileLines lines;
  // The path is opened twice, for the plan and then for the sending, so it has to be a file that
  // can be read again.
  if (!plan_file(path, rules, plan, error) || !lines.open(path, rules, error)) {
    write_error_line(error);
    return 1;
  }
  ExchangeLog log;
  // Opened before anything is sent, so a log that cannot be written stops the run before the
  // printer starts.
  if (!options.log_path.empty() && !log.open(options.log_path, error)) {
    write_error_line(error);
    return 1;
  }
  // Eleven hours do not end with a closed window or a dropped session.
  platform::keep_running_on_hang_up();
  (void)platform::write_error_text("Impression de " + platform::shown_name(path) + " sur " +
                                   platform::shown_name(port.name()) + " \xE0 " +
                                   std::to_string(options.baud) + " bauds\n");
  PortLink link(port);
  SignalControl control;
  CommandLineWatch watch(plan, log, platform::error_stream_is_terminal());
  printer::PrintTimings timings;
  printer::PortLabel label{port.name(), static_cast<unsigned>(options.baud)};
  Clock::time_point start = Clock::now();
  printer::PrintOutcome outcome =
      printer::run_print(link, lines, control, watch, timings, printer::steady_print_clock(), label);
  // Wiped before any closing text, which would otherwise be mixed with the last progress line.
  watch.clear();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  switch (outcome.result) {
    case printer::PrintResult::printed:
      (void)platform::write_error_text("Impression termin\xE9" "e en " + duration_text(elapsed) +
                                       "\n");
      return 0;
    case printer::PrintResult::cancelled:
      (void)platform::write_error_text(
          "Impression annul\xE9" "e apr\xE8s " + duration_text(elapsed) + where_text(outcome, plan) +
          (outcome.switched_off ? "; chauffe, ventilateur et moteurs coup\xE9s\n" : "\n"));
      // Raised again only after the closing line is out, so that the caller sees an end by signal
      // rather than an ordinary exit code.
      if (platform::stop_signal() != 0) platform::reraise_stop_signal();
      return cancelled_by_key_exit_code;
    case printer::PrintResult::failed:
      break;
  }
  std::string line = "Impression \xE9" "chou\xE9" "e apr\xE8s " + duration_text(elapsed) +
                     where_text(outcome, plan) + ": " + outcome.message;
  if (!outcome.printer_said.empty())
    line += " (l'imprimante a dit: " + platform::shown_name(outcome.printer_said) + ")";
  // Without a log file, the exchanges kept in memory are the only trace, so they are shown. They
  // come before the failure line, which stays last on the screen.
  if (!log.to_file() && !log.kept().empty())
    (void)platform::write_error_text("Derniers \xE9" "changes avec l'imprimante:\n" + log.kept());
  write_error_line(line);
  if (platform::stop_signal() != 0) platform::reraise_stop_signal();
  return 1;
}

int run_print_from_file(const CommandLine& command) {
  platform::SerialPort port;
  if (!open_print_port(command.print, port)) return 1;
  return print_file(port, command.print.from_path, false, command.print);
}

int run_generate_then_print(const CommandLine& command) {
  // Checked before the port is opened or anything generated, since print_file reads the path twice
  // and a pipe gives its content once.
  if (platform::names_a_stream(command.output_path)) {
    write_error_line("--print imprime un fichier ordinaire: " +
                     platform::shown_name(command.output_path) +
                     " est un tube ou un p\xE9riph\xE9rique");
    return usage_exit_code;
  }
  // The port first: a port that cannot be had is said before the minutes
  // of writing the file.
  platform::SerialPort port;
  if (!open_print_port(command.print, port)) return 1;
  // Any status but 0 ends here, so a file whose writing failed is not sent to the printer.
  int status = run_command_line(command);
  if (status != 0) return status;
  return print_file(port, command.output_path, true, command.print);
}

// The port is opened before the form and held while it runs, so a missing printer is known before
// anything is filled in. A form that ends with another status than 0 prints nothing.
int run_form_then_print(const CommandLine& command) {
  platform::SerialPort port;
  if (!open_print_port(command.print, port)) return 1;
  int status = run_form_program();
  if (status != 0) return status;
  return print_file(port, command.output_path, true, command.print);
}

}  // namespace front
