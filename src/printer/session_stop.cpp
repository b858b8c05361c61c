#include "printer/session.h"

#include <charconv>

#include "printer/print_messages.h"

// How a print ends: where it stopped, the switch-off, the outcome.
namespace printer::session {

void Session::note_stop_position() {
  if (stop_noted_) return;
  stop_noted_ = true;
  outcome_.stopped_at_file_line = 0;
  // With several lines in flight the printer may still take them all: the
  // print stops at the last.
  for (std::uint64_t n = next_number_; n-- > acked_ + 1;) {
    const SentLine* line = history_.find(n);
    if (line != nullptr && line->file_line != 0) {
      outcome_.stopped_at_file_line = line->file_line;
      break;
    }
  }
  if (outcome_.stopped_at_file_line == 0) outcome_.stopped_at_file_line = progress_.file_line;
  outcome_.last_acknowledged_file_line = progress_.file_line;
  outcome_.acknowledged_lines = progress_.acknowledged_lines;
}

void Session::fail(std::string message) {
  if (stage_ == Stage::finished) return;
  if (stage_ == Stage::switching_off) {
    finish_switch_off(false);
    return;
  }
  note_stop_position();
  // The port still works: the printer is left with heaters, fan and motors
  // off.
  if (stage_ == Stage::printing) {
    begin_switch_off(PrintResult::failed, std::move(message));
  } else {
    finish(PrintResult::failed, std::move(message));
  }
}

void Session::lose_link() {
  outcome_.link_lost = true;
  if (stage_ == Stage::switching_off) {
    finish_switch_off(false);
    return;
  }
  if (stage_ == Stage::finished) return;
  note_stop_position();
  finish(PrintResult::failed, link_lost_text(port_, outcome_.stopped_at_file_line));
}

void Session::begin_switch_off(PrintResult result, std::string message) {
  outcome_.result = result;
  outcome_.message = std::move(message);
  observer_.message(switching_off_text());
  stage_ = Stage::switching_off;
  progress_.paused = false;
  // A parked nozzle stays up: the switch-off follows at once, whatever
  // the printer left unanswered.
  own_lines_.clear();
  forget_writes();
  park_ = Park::none;
  switch_off_commands_.clear();
  switch_off_next_ = 0;
  switch_off_first_ = next_number_;
  if (in_heating_wait()) {
    // M108 ends the wait where the firmware reads lines at once; elsewhere
    // it waits its turn, and the wait ends when the target is reached.
    switch_off_commands_.push_back("M108");
    in_flight_allowed_ = outstanding() + 1;
    interrupting_heating_ = true;
    heating_grace_end_ = clock_.now() + timings_.heating_interrupt_grace;
  } else {
    in_flight_allowed_ = 1;
  }
  char sync[32] = "M110 N";
  const std::uint64_t sync_number = next_number_ + switch_off_commands_.size();
  char* end = std::to_chars(sync + 6, sync + sizeof sync, sync_number).ptr;
  switch_off_commands_.emplace_back(sync, end);
  for (const char* command : {"M104 S0", "M140 S0", "M107", "M84"})
    switch_off_commands_.emplace_back(command);
  // Heaters first; then the printer's settings as the print found them.
  for (std::string& line : restoring_lines()) switch_off_commands_.push_back(std::move(line));
  life();
}

void Session::finish_switch_off(bool confirmed) {
  outcome_.switched_off = confirmed;
  outcome_.message += switch_off_note(confirmed);
  stage_ = Stage::finished;
}

void Session::finish(PrintResult result, std::string message) {
  outcome_.result = result;
  outcome_.message = std::move(message);
  stage_ = Stage::finished;
}

}  // namespace printer::session
