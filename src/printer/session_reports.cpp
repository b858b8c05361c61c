#include "printer/session.h"

// What the host asks of the printer besides the file: its capabilities,
// fresh temperatures, the speed factor, and what it gives back at the end.
namespace printer::session {

void Session::note_for_reports(const PrinterReply& reply, std::string_view line) {
  if (reply.has_temperatures) temperature_requests_.note_report(clock_.now());
  if (reply.kind == ReplyKind::other) temperature_requests_.note_capability_line(line);
}

void Session::ask_for_temperatures() {
  if (stage_ != Stage::printing || !own_lines_.empty()) return;
  const std::string_view due = temperature_requests_.due(clock_.now(), in_heating_wait());
  if (!due.empty()) send_own_line(std::string(due));
}

void Session::change_speed(PrintRequest request) {
  if (stage_ != Stage::printing) return;
  if (!(request == PrintRequest::faster ? speed_.faster() : speed_.slower())) return;
  send_own_line(speed_factor_command(speed_.percent()));
  progress_.speed_percent = speed_.percent();
  report_progress();
}

std::vector<std::string> Session::restoring_lines() {
  std::vector<std::string> lines;
  if (speed_.reset()) {
    lines.push_back(speed_factor_command(speed_.percent()));
    progress_.speed_percent = speed_.percent();
  }
  const std::string_view closing = temperature_requests_.take_closing();
  if (!closing.empty()) lines.emplace_back(closing);
  return lines;
}

}  // namespace printer::session
