#include <chrono>
#include <string>

#include "front/cli/command_line_run.h"

#include "front/jobs/outcome_message.h"
#include "front/cli/progress_line.h"
#include "front/jobs/run_generation.h"
#include "platform/display_text.h"
#include "platform/stop_signals.h"
#include "platform/user_output.h"
#include "summary/summary_json.h"
#include "summary/summary_text.h"
#include "text/latin1_literal.h"
#include "text/grouped_count.h"

namespace front {

namespace {

// Where the terminal does not tell its width.
constexpr int assumed_columns = 80;

// A progress line on standard error, a few times a second, when a person
// is watching it.
class CommandLineView final : public GenerationView {
 public:
  // |name| is the user's when |is_users| (shortened, then marked as a
  // name), else a text of ours.
  CommandLineView(const std::string& name, bool is_users, bool show)
      : name_(name), is_users_(is_users), show_(show),
        last_(std::chrono::steady_clock::now()) {}

  bool on_echo(std::uint64_t line_count, const char*) override {
    if (platform::stop_signal() != 0) return false;
    if (show_ && (line_count & 0x3FFF) == 0) {
      auto now = std::chrono::steady_clock::now();
      if (now - last_ >= std::chrono::milliseconds(200)) {
        last_ = now;
        show(line_count);
      }
    }
    return true;
  }

  void finish() {
    if (shown_) (void)platform::write_error_text(std::string("\r") + erase_to_line_end);
  }

 private:
  void show(std::uint64_t line_count) {
    // Asked each time: the window may be resized meanwhile.
    int columns = platform::error_stream_columns();
    ProgressLine line = progress_line(name_, line_count, columns > 0 ? columns : assumed_columns);
    // A line that cannot be written is no reason to give up the file; the
    // progress just stops showing.
    std::string text = "\r" + line.before;
    if (!line.name.empty()) text += is_users_ ? platform::shown_name(line.name) : line.name;
    text += line.after;
    if (!platform::write_error_text(text)) show_ = false;
    shown_ = true;
  }

  const std::string& name_;
  bool is_users_;
  bool show_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_;
};

// No file: the figures are what was asked for, so they go to standard
// output, as JSON or as the lines people read.
int run_dry(const CommandLine& command) {
  summary::PrintFigures figures = summarize_program(command.values);
  return output_status(command.json
                           ? platform::write_output_bytes(
                                 summary::summary_json(figures, std::nullopt) + "\n")
                           : platform::write_output_text(summary::summary_text(figures)));
}

// What became of the file: a device or standard output is fed, not created.
std::string written_where(const OutputTarget& target, const std::string& device,
                          const std::string& shown) {
  if (target.standard_output) return "Fichier écrit sur "_latin1 + shown;
  if (!device.empty())
    return "Fichier écrit sur le périphérique "_latin1 + platform::shown_name(device);
  return "Fichier créé: "_latin1 + shown;
}

}  // namespace

int run_command_line(const CommandLine& command, AfterWritten* after,
                     channel::TransportMaker make_transport) {
  if (command.dry_run) return run_dry(command);
  OutputTarget target{command.output_path, command.output_path == standard_output_name};
  if (target.standard_output && platform::output_stream_is_terminal()) {
    write_error_line("--output -: la sortie standard est un terminal, où le fichier "
                     "G-code n'a pas sa place; redirigez-la vers un fichier ou un programme"_latin1);
    return usage_exit_code;
  }
  const std::string ours = "la sortie standard";
  const std::string shown =
      target.standard_output ? ours : platform::shown_name(target.path);
  CommandLineView view(target.standard_output ? ours : target.path, !target.standard_output,
                       platform::error_stream_is_terminal());
  GenerationResult result = run_generation(command.values, target, view,
                                           {command.summarize, make_transport, after != nullptr});
  view.finish();

  if (result.outcome == GenerationOutcome::written) {
    // On standard error only, also when the file went to standard output.
    std::string closing =
        written_where(target, result.device, shown) + " (" +
        text::grouped_count(result.line_count) + " lignes)\n";
    if (result.figures) closing += summary::summary_text(*result.figures);
    // The exit status tells whether the file is in place, and it is: a
    // report that cannot be written changes nothing of that.
    (void)platform::write_error_text(closing);
    std::string json_members;
    int status = after ? after->run(target.path, result.sha256_hex, json_members) : 0;
    // The parser refuses --json when the file itself goes to standard output.
    if (command.json && result.figures) {
      std::string json = summary::summary_json(*result.figures, target.path);
      json.insert(json.size() - 1, json_members);  // inside its closing brace
      // The figures were asked for: lost, they fail the run, file or not.
      if (output_status(platform::write_output_bytes(json + "\n")) != 0 && status == 0)
        status = 1;
    }
    // A stop that came once the file was in place ends the program as it
    // would have, after the report.
    if (platform::stop_signal() != 0) platform::reraise_stop_signal();
    return status;
  }
  write_error_line(describe_failure(result, shown));
  if (result.outcome == GenerationOutcome::stopped) platform::reraise_stop_signal();
  return 1;
}

}  // namespace front
