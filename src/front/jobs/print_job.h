#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "front/jobs/exchange_log.h"
#include "front/jobs/print_options.h"
#include "front/jobs/print_plan.h"
#include "journal/journal_record.h"
#include "platform/serial/serial_port.h"
#include "printer/file_lines.h"
#include "printer/print_session.h"
#include "toolpath/entered_values.h"

namespace front {

// Exit status of a print cancelled by the user's key.
constexpr int cancelled_by_key_exit_code = 3;

// One print of one file, shared by the command line and the form: the
// file checked and planned, the log, the session, the end.
class PrintJob {
 public:
  // Checks and plans the file; |own_file| when it is the program's own,
  // sent as it is. False with |error| (French, ISO-8859-1), also when a
  // stop signal came meanwhile.
  bool prepare(const std::string& path, bool own_file, const PrintOptions& options,
               std::string& error);
  // prepare() in two steps, for a port opened between them.
  bool check_file(const std::string& path, bool own_file, std::string& error);
  bool open_log(const PrintOptions& options, std::string& error);

  // For the program's own file: the values it was made of, for the
  // journal of the print.
  void set_own_values(const toolpath::EnteredValues& values);

  const PrintPlan& plan() const { return plan_; }
  ExchangeLog& log() { return log_; }

  printer::PrintOutcome run(platform::SerialPort& port, bool watch_console,
                            printer::PrintControl& control, printer::PrintObserver& observer,
                            const PrintOptions& options);

  // "Impression terminée en 11 h 42 min" and the like, one line.
  std::string end_text(const printer::PrintOutcome& outcome) const;
  // What a failed print leaves for the user: the last lines exchanged,
  // when there is no log file.
  std::string failure_details(const printer::PrintOutcome& outcome) const;

 private:
  std::string where_text(const printer::PrintOutcome& outcome) const;

  PrintPlan plan_;
  std::string path_;
  std::optional<journal::OwnValues> own_values_;
  printer::FileLines lines_;
  ExchangeLog log_;
  double elapsed_seconds_ = 0;
};

// The status a print ends with; a stop signal ends the process as it would,
// once |port| and its lock are given back.
int print_exit_status(const printer::PrintOutcome& outcome, platform::SerialPort& port);

}  // namespace front
