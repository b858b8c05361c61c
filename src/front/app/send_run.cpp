/*
 * Sends a G-code file to a print host, either just after it was generated or, with --from, as it
 * stands. Each of the three entry points first calls prepare(), which refuses a bad setup and
 * reads the key, so nothing is written or sent before those checks pass. The two that generate
 * then hand an "after" object to the command line or form program, whose run() does the sending;
 * run_send_only sends directly. All paths meet in send_with(), which differs only in the observer
 * it reports to. The "after" objects keep a reference to the CommandLine, which must outlive them.
 */
#include "front/app/send_run.h"

#include <chrono>

#include "front/cli/command_line_run.h"
#include "front/cli/progress_line.h"
#include "front/form/form_program.h"
#include "front/form/form_send.h"
#include "front/jobs/outcome_message.h"
#include "front/jobs/send_progress.h"
#include "platform/stop_signals.h"
#include "platform/user_output.h"
#include "text/json_text.h"
#include "text/latin1_literal.h"
#include "platform/display_text.h"
#include "upload/api_key.h"
#include "upload/ca_file.h"
#include "upload/http_exchange.h"

namespace front {

namespace {

// The progress line on standard error, a few times a second, when a person
// is watching it; the notices on lines of their own.
class CommandLineSendView final : public upload::SendObserver {
 public:
  explicit CommandLineSendView(bool show) : show_(show) {}

  // The progress line has no newline of its own, so it is erased first; otherwise the notice would
  // be appended to it.
  void notice(const std::string& latin1) override {
    clear();
    write_error_line(latin1);
  }

  // Answers false once a stop signal has been received, and true otherwise, even when nothing is
  // drawn. The signal is tested first so that it counts also when standard error is not a
  // terminal.
  bool progress(std::uint64_t sent, std::uint64_t total) override {
    if (platform::stop_signal() != 0) return false;
    // A zero total gives no proportion to show.
    if (!show_ || total == 0) return true;
    auto now = std::chrono::steady_clock::now();
    if (!started_) {
      started_ = true;
      first_ = now;
    }
    // last_ moves only when a line is drawn: after a draw at 0 ms, a call at 150 ms is skipped and
    // one at 210 ms is drawn. The final call, with sent equal to total, is exempt, so the line can
    // reach its end.
    if (sent < total && now - last_ < std::chrono::milliseconds(200)) return true;
    last_ = now;
    // Counted from the first call that got this far, so it is zero on that call.
    double seconds = std::chrono::duration<double>(now - first_).count();
    if (!platform::write_error_text(std::string("\r") + erase_to_line_end +
                                    send_progress_text(sent, total, seconds)))
      show_ = false;
    shown_ = true;
    return true;
  }

  // Does nothing when no line is on screen, so it may be called repeatedly.
  void clear() {
    if (shown_) (void)platform::write_error_text(std::string("\r") + erase_to_line_end);
    shown_ = false;
  }

 private:
  bool show_;
  bool started_ = false;
  bool shown_ = false;
  std::chrono::steady_clock::time_point first_{};
  std::chrono::steady_clock::time_point last_{};
};

// The file's name on the host: the last part of its path.
std::string remote_name_of(const std::string& path) {
  // Both separators count on every platform: "out/rodeza0.g" and "out\rodeza0.g" both give
  // "rodeza0.g". A path with no separator is returned whole.
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Everything that can be refused before a byte is generated or sent.
bool prepare(const CommandLine& command, std::string& key) {
  if (std::string missing = upload::system_exchange_missing(); !missing.empty()) {
    write_error_line("envoi impossible: " + missing);
    return false;
  }
  // Tested before the certificate file itself is looked at, since here the option is refused
  // whatever the file holds.
  if (command.send.ca_file && !upload::system_exchange_takes_ca_file()) {
    write_error_line("--cacert: sous Windows, importez le certificat de l'hôte dans le magasin "
                     "de certificats du système (voir le manuel)"_latin1);
    return false;
  }
  if (command.send.ca_file) {
    if (std::string refusal = upload::ca_file_refusal(*command.send.ca_file); !refusal.empty()) {
      write_error_line(refusal);
      return false;
    }
  }
  upload::ApiKeyReading reading = upload::read_api_key(command.send.api_key_file);
  if (!reading.error.empty()) {
    write_error_line(reading.error);
    return false;
  }
  // |key| is set only on success; after a refusal the caller's string is unchanged.
  key = std::move(reading.key);
  return true;
}

// Sends |path|, telling |observer| how it goes.
// |sha256_hex|: its digest, when computed as it was written.
upload::SendOutcome send_with(const CommandLine& command, const std::string& key,
                              const std::string& path, const std::string& sha256_hex,
                              upload::SendObserver& observer) {
  const SendOptions& options = command.send;
  upload::SendPlan plan;
  // The URL is dereferenced unchecked: callers must come here only with --send given.
  plan.url = *options.url;
  plan.kind = options.kind;
  plan.storage = options.storage;
  plan.start = options.start;
  plan.api_key = key;
  plan.file_path = path;
  plan.remote_name = remote_name_of(path);
  plan.sha256_hex = sha256_hex;
  upload::ExchangeSettings settings;
  if (options.ca_file) settings.ca_file = *options.ca_file;
  settings.stall_timeout_seconds = options.stall_seconds;
  std::unique_ptr<upload::HttpExchange> exchange = upload::make_system_exchange(settings);
  return upload::send_file(plan, *exchange, observer);
}

// The one line of a failed sending; a file that could not be read is not
// said to be here.
std::string failure_line(const upload::SendOutcome& outcome, const std::string& path) {
  std::string line = "envoi impossible: " + outcome.error;
  // Returns before the file's name is added, as nothing can be promised about a file that could
  // not be read.
  if (outcome.file_unreadable) return line;
  return line + "; le fichier " + platform::shown_name(remote_name_of(path)) + " reste ici";
}

// Sends |path|; the end line (or the failure) on standard error.
upload::SendOutcome send(const CommandLine& command, const std::string& key,
                         const std::string& path, const std::string& sha256_hex) {
  CommandLineSendView view(platform::error_stream_is_terminal());
  upload::SendOutcome outcome = send_with(command, key, path, sha256_hex, view);
  // Erases the last progress line so that the end line or the failure starts on an empty one.
  view.clear();
  if (outcome.stored)
    (void)platform::write_error_text(
        send_end_line(outcome, *command.send.url, command.send.start) + "\n");
  else
    write_error_line(failure_line(outcome, path));
  return outcome;
}

// On the form's last screen.
class SendOnTheForm final : public FormAfterWritten {
 public:
  SendOnTheForm(const CommandLine& command, std::string key)
      : command_(command), key_(std::move(key)) {}
  int run(platform::ScreenModel& screen, platform::Console& console,
          const std::string& sha256_hex, std::string& closing_line) override {
    FormSendView view(screen, console);
    upload::SendOutcome outcome =
        send_with(command_, key_, command_.output_path, sha256_hex, view);
    // The form gets the failure as text to display and hand back, so the program's name is put in
    // front here.
    closing_line = outcome.stored
                       ? send_end_line(outcome, *command_.send.url, command_.send.start)
                       : "visor-gcode: " + failure_line(outcome, command_.output_path);
    view.show_outcome(closing_line);
    return send_exit_status(outcome, command_.send.start);
  }

 private:
  const CommandLine& command_;
  std::string key_;
};

// Runs after the command line program has written the file. On failure |json_members| is left as
// it was, and only the returned status tells.
class SendOnceWritten final : public AfterWritten {
 public:
  SendOnceWritten(const CommandLine& command, std::string key)
      : command_(command), key_(std::move(key)) {}
  int run(const std::string& path, const std::string& sha256_hex,
          std::string& json_members) override {
    upload::SendOutcome outcome = send(command_, key_, path, sha256_hex);
    if (outcome.stored) json_members = send_json_members(outcome, *command_.send.url);
    return send_exit_status(outcome, command_.send.start);
  }

 private:
  const CommandLine& command_;
  std::string key_;
};

}  // namespace

int run_generate_and_send(const CommandLine& command) {
  std::string key;
  if (!prepare(command, key)) return 1;
  SendOnceWritten after(command, std::move(key));
  return run_command_line(command, &after);
}

int run_form_and_send(const CommandLine& command) {
  std::string key;
  if (!prepare(command, key)) return 1;
  SendOnTheForm after(command, std::move(key));
  return run_form_program(&after);
}

int run_send_only(const CommandLine& command) {
  std::string key;
  if (!prepare(command, key)) return 1;
  // The digest is empty because this file was not generated in this run. from_path must be set.
  upload::SendOutcome outcome = send(command, key, *command.from_path, {});
  // Only an unfinished sending ends by the signal; if the file was stored before the stop took
  // effect, the result is still reported.
  if (!outcome.stored && platform::stop_signal() != 0) platform::reraise_stop_signal();
  if (!outcome.stored) return 1;
  // The file is on the host, but figures asked for and lost are a failure.
  if (command.json) {
    std::string json = "{";
    json += text::json_file_member("file", *command.from_path);
    json += send_json_members(outcome, *command.send.url);
    json += "}\n";
    // A failure to write the JSON takes precedence over the status of the sending, including that
    // of a print that did not start.
    const int written = output_status(platform::write_output_bytes(json));
    if (written != 0) return written;
  }
  return send_exit_status(outcome, command.send.start);
}

}  // namespace front
