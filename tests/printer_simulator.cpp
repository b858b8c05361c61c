/*
 * Simulates a printer's firmware on a clock that the caller supplies in milliseconds, so it needs
 * no thread and no sleeping. Bytes enter through receive, wait in receive_, are cut into lines
 * that read_line checks, and pass through queue_ to start_next; finish_current then records the
 * command and writes its reply to output_. Moves may run on in planner_ after their ok. advance_to
 * drives all this by jumping now_ from one due time to the next, where the value never marks a
 * timer that is off. The caller has to keep passing the current time and collect the replies with
 * take_output.
 */
#include "printer_simulator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace test_support {
namespace {

// The firmware's own sum, written apart from the host's on purpose.
unsigned xor_of(std::string_view bytes) {
  unsigned sum = 0;
  // Unsigned bytes matter: a sign-extended byte above 0x7F would push the sum out of the range 0
  // to 255.
  for (unsigned char c : bytes) sum ^= c;
  return sum;
}

std::string number_text(std::uint64_t n) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

std::string degrees(double value) {
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value,
                                           std::chars_format::fixed, 2).ptr);
}

// The character after the word must not be a digit, so "G1" matches "G1 X5" and "G1X5" but not
// "G10".
bool has_word(std::string_view text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  return text.size() == word.size() || text[word.size()] < '0' || text[word.size()] > '9';
}

// A letter counts if it directly follows a space: "G1 X5 Y-2" gives -2 for 'Y', while "G1X5" has
// no 'X' here. When the letter is absent or no number follows it, value keeps what it held, and
// callers use that for their defaults.
bool parameter(std::string_view text, char letter, double& value) {
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == letter) {
      const char* begin = text.data() + at + 2;
      return std::from_chars(begin, text.data() + text.size(), value).ec == std::errc{};
    }
  }
  return false;
}

bool has_letter(std::string_view text, char letter) {
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1))
    if (at + 1 < text.size() && text[at + 1] == letter) return true;
  return false;
}

std::string millimetres(double value) {
  char digits[32];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value,
                                           std::chars_format::fixed, 3).ptr);
}

// Makes a fault strike once: the line sent again with the same number passes. A wanted number of 0
// means the fault is off. restart leaves the fired marks alone, so a reset does not arm a fault
// again.
bool fires(std::uint64_t& fired, std::uint64_t wanted, std::uint64_t number) {
  if (wanted == 0 || number != wanted || fired != 0) return false;
  fired = 1;
  return true;
}

}  // namespace

PrinterSimulator::PrinterSimulator(const SimulatorSettings& settings) : settings_(settings) {}

// Replies are dropped here rather than where they are made, so a silent board still executes its
// commands and records them.
void PrinterSimulator::say(std::string_view line) {
  if (dead_ || silent_ || disconnected_ || settings_.faults.never_answer) return;
  output_.append(line);
  output_.push_back('\n');
}

// The clock is brought up to date first because restart counts the boot time from now_.
void PrinterSimulator::open(std::uint64_t now_ms) {
  advance_to(now_ms);
  if (settings_.resets_on_open) restart();
}

// Loses all that was received or queued and the line numbering, so the next numbered line must be
// 1 or an M110. The readings nozzle_ and bed_ stay, as heat outlasts a reset, and so does output
// not yet taken.
void PrinterSimulator::restart() {
  queue_.clear();
  receive_.clear();
  executing_ = false;
  done_at_ = next_report_ = never;
  heating_ = false;
  last_number_ = 0;
  nozzle_target_ = bed_target_ = 0;
  booting_ = true;
  // Until this time receive throws away what arrives; advance_to then prints the banner and ends
  // the boot.
  boot_done_ = now_ + settings_.reset_ms;
  next_wait_ = never;
  next_auto_report_ = never;
  auto_report_ms_ = 1000;
  planner_.clear();
  blocked_on_planner_ = false;
  position_ = {};
  relative_moves_ = relative_e_ = false;
  speed_percent_ = 100;
  motors_on_ = false;
}

std::string PrinterSimulator::temperature_report() const {
  return " T:" + degrees(nozzle_) + " /" + degrees(nozzle_target_) + " B:" + degrees(bed_) +
         " /" + degrees(bed_target_) + " @:0 B@:0";
}

void PrinterSimulator::update_temperatures() {
  if (!heating_) return;
  // The reading rises in a straight line: from 20 to 220 degrees over 4000 ms, it is 70 after 1000
  // ms. The max avoids a division by zero when heating_ms is 0, and the min stops the reading at
  // the target.
  const double part = std::min(1.0, static_cast<double>(now_ - heat_start_) /
                                        static_cast<double>(std::max<std::uint64_t>(1, settings_.heating_ms)));
  double& reading = heating_bed_ ? bed_ : nozzle_;
  const double target = heating_bed_ ? bed_target_ : nozzle_target_;
  reading = heat_from_ + (target - heat_from_) * part;
}

// Advances twice: first so that the bytes meet the board as it is on their arrival, with the room
// that finished commands have freed, then so that complete lines are acted on before the call
// returns.
void PrinterSimulator::receive(std::string_view bytes, std::uint64_t now_ms) {
  advance_to(now_ms);
  if (disconnected_ || dead_ || booting_ || settings_.faults.never_answer) return;
  // The emergency parser reads M108 as the bytes come, even in a wait.
  if (settings_.emergency_parser && heating_ && bytes.find("M108") != std::string_view::npos) {
    update_temperatures();
    // Ends the wait by making it due now; the advance_to below finishes the heating command. The
    // M108 itself is still stored and later runs as a command with its own ok.
    done_at_ = now_;
  }
  // With 120 of 128 bytes in use, 8 more fit and the rest are lost, which can cut a line short.
  // The min keeps the unsigned subtraction from wrapping.
  const std::size_t room = settings_.receive_buffer - std::min(settings_.receive_buffer, receive_.size());
  receive_.append(bytes.substr(0, room));
  if (bytes.size() > room) lost_bytes_ += bytes.size() - room;
  advance_to(now_ms);
}

void PrinterSimulator::reject(const char* error, bool lose_request) {
  // A lost request goes with its error line: only the ok comes through.
  if (!lose_request) say(std::string(error) + ", Last Line: " + number_text(last_number_));
  // The firmware empties its receive buffer and asks for the next line.
  receive_.clear();
  if (!lose_request) say("Resend: " + number_text(last_number_ + 1));
  say("ok");
}

void PrinterSimulator::read_line(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return;
  line.erase(0, first);
  if (line[0] != 'N') {
    // A line without a number skips the sequence and checksum tests. Its number 0 keeps the faults
    // tied to a line number from striking it.
    queue_.push_back({line, 0});
    return;
  }
  std::uint64_t number = 0;
  const auto parsed = std::from_chars(line.data() + 1, line.data() + line.size(), number);
  if (parsed.ec != std::errc{}) {
    reject("Error:Line Number is not Last Line Number+1", false);
    return;
  }
  const SimulatorFaults& f = settings_.faults;
  // These faults come before the sequence and checksum tests, so they strike when the number first
  // arrives, even on a line that would be rejected.
  if (fires(fired_.reset_line, f.reset_line, number)) {
    restart();
    return;
  }
  if (fires(fired_.fatal_line, f.fatal_line, number)) {
    say("Error:Thermal Runaway, system stopped! Heater_ID: 0");
    say("Error:Printer halted. kill() called!");
    dead_ = true;
    return;
  }
  if (fires(fired_.disconnect_line, f.disconnect_line, number)) {
    disconnected_ = true;
    // Replies not yet collected go with the port.
    output_.clear();
    return;
  }
  // No return here: the line is still checked and executed, and say drops the replies.
  if (fires(fired_.silent_line, f.silent_line, number)) silent_ = true;
  if (fires(fired_.stuck_line, f.stuck_line, number)) {
    // The line is swallowed without an ok, and read_commands reads no further lines while stuck_
    // is set.
    stuck_ = true;
    return;
  }
  if (fires(fired_.corrupt_line, f.corrupt_line, number) ||
      (f.always_corrupt_line != 0 && number == f.always_corrupt_line)) {
    // One flipped bit changes the XOR of the line, so a byte damaged before the star fails the
    // checksum test below. The number was parsed earlier and stays intact. With
    // always_corrupt_line each resend is damaged too.
    line[line.size() / 2] ^= 0x08;
  }
  if (fires(fired_.doubled_request_line, f.doubled_request_line, number)) {
    reject("Error:checksum mismatch", false);
    // A second request for the same line, after the ok that reject has already sent.
    say("Resend: " + number_text(last_number_ + 1));
    return;
  }
  if (fires(fired_.resend_back_line, f.resend_back_line, number)) {
    lost_requests_ = f.resend_back_lost;
    line[line.size() / 2] ^= 0x10;
  }
  // The command lies between the first space and the last star: "N5 G28*22" gives "G28". If no
  // space comes before the star it is empty.
  const std::size_t star = line.rfind('*');
  const std::size_t space = line.find(' ');
  const std::string_view command_part =
      space == std::string::npos || (star != std::string::npos && space > star)
          ? std::string_view()
          : std::string_view(line).substr(space + 1, (star == std::string::npos ? line.size() : star) - space - 1);
  const bool m110 = command_part.find("M110") != std::string_view::npos;
  if (!m110 && number != last_number_ + 1) {
    // A repeat of the last line (or the one before) is dropped silently.
    if (number == last_number_ || number + 1 == last_number_) return;
    const bool lose = lost_requests_ > 0;
    if (lose) --lost_requests_;
    reject("Error:Line Number is not Last Line Number+1", lose);
    return;
  }
  if (star == std::string::npos) {
    reject("Error:No Checksum with line number", false);
    return;
  }
  unsigned sum = 0;
  // The sum covers everything before the star, the N and the number included: "N1 G28*18" is
  // accepted. Anything after the digits, even a space, makes the line fail.
  const auto sum_parsed = std::from_chars(line.data() + star + 1, line.data() + line.size(), sum);
  if (sum_parsed.ec != std::errc{} || sum_parsed.ptr != line.data() + line.size() ||
      sum != xor_of(std::string_view(line).substr(0, star))) {
    const bool lose = lost_requests_ > 0;
    if (lose) --lost_requests_;
    reject("Error:checksum mismatch", lose);
    return;
  }
  // The line has passed every test by now, but last_number_ is not advanced, so the requests all
  // name the same line.
  if (fires(fired_.resend_burst_line, f.resend_burst_line, number)) {
    // What a host with several lines in flight gets: one request per line.
    for (int i = 0; i < f.resend_burst; ++i) reject("Error:checksum mismatch", false);
    return;
  }
  std::string command(command_part);
  while (!command.empty() && command.back() == ' ') command.pop_back();
  if (m110) {
    // "M110 N5" makes 6 the next number expected. Without an N parameter, the line's own number
    // counts.
    double n = static_cast<double>(number);
    parameter(command, 'N', n);
    last_number_ = static_cast<std::uint64_t>(n);
  } else {
    last_number_ = number;
  }
  queue_.push_back({command, number});
}

void PrinterSimulator::read_commands() {
  // The firmware reads lines between commands, while its queue has room.
  while (!dead_ && !booting_ && !stuck_ && !executing_ && queue_.size() < settings_.command_buffer) {
    const std::size_t end = receive_.find('\n');
    if (end == std::string::npos) return;
    std::string line = receive_.substr(0, end);
    // The line leaves receive_ before it is read, because read_line may clear the whole buffer
    // through reject or restart.
    receive_.erase(0, end + 1);
    read_line(std::move(line));
    // Starting the command sets executing_ and so ends the loop. Later lines stay in receive_ and
    // take up its room until the command is finished.
    if (!queue_.empty()) start_next();
  }
  if (!executing_ && !queue_.empty()) start_next();
}

// Works out when the command will be done and leaves the rest to advance_to, which calls
// finish_current at done_at_.
void PrinterSimulator::start_next() {
  if (executing_ || queue_.empty() || dead_) return;
  current_ = queue_.front();
  queue_.pop_front();
  executing_ = true;
  next_wait_ = never;
  const std::string& text = current_.text;
  std::uint64_t takes = settings_.line_ms;
  double value = 0;
  last_command_ms_ = now_;
  // Called once per command, since a relative move adds to position_ each time. The position is
  // therefore the commanded one, ahead of moves still in the planner.
  const std::uint64_t move_us = follow_position(text);
  if (move_us > 0 || has_word(text, "G28") || has_word(text, "M17")) motors_on_ = true;
  if (has_word(text, "M84") || has_word(text, "M18")) motors_on_ = false;
  if (has_word(text, "M220") && parameter(text, 'S', value)) speed_percent_ = static_cast<int>(value);
  if (has_word(text, "M155") && settings_.auto_report_capable && parameter(text, 'S', value)) {
    auto_report_ms_ = static_cast<std::uint64_t>(value * 1000);
    // "M155 S2" reports every 2000 ms; "M155 S0" turns the reports off.
    next_auto_report_ = auto_report_ms_ == 0 ? never : now_ + auto_report_ms_;
  }
  if (move_us > 0 && settings_.planner_moves > 0) {
    // A move that finds room is answered after the ordinary line time while it runs on in the
    // planner.
    if (planner_.size() < settings_.planner_moves) {
      queue_move(move_us);
    } else {
      // The move waits for room: no ok, and the keepalive meanwhile.
      blocked_on_planner_ = true;
      blocked_move_us_ = move_us;
      // No end is known yet; planner_step sets it once a slot is free.
      done_at_ = never;
      if (settings_.keepalive) next_report_ = now_ + 2000;
      return;
    }
  }
  if (has_word(text, "M104") && parameter(text, 'S', value)) nozzle_target_ = value;
  if (has_word(text, "M140") && parameter(text, 'S', value)) bed_target_ = value;
  const bool nozzle_wait = has_word(text, "M109") && parameter(text, 'S', value);
  const bool bed_wait = has_word(text, "M190") && parameter(text, 'S', value);
  if (nozzle_wait || bed_wait) {
    (nozzle_wait ? nozzle_target_ : bed_target_) = value;
    const double reading = nozzle_wait ? nozzle_ : bed_;
    // A target at or below the reading does not wait: the ok comes after the ordinary time and the
    // reading stays as it is.
    if (value > reading) {
      heating_ = true;
      heating_bed_ = bed_wait;
      heat_from_ = reading;
      heat_start_ = now_;
      takes = settings_.heating_ms;
      next_report_ = now_ + 1000;
    }
  } else if (has_word(text, "G28")) {
    takes = settings_.homing_ms;
  } else if (current_.number != 0 && current_.number == settings_.faults.long_line) {
    takes = settings_.faults.long_line_ms;
  }
  // Commands of 2 seconds or more send a busy line meanwhile; a heating wait has its temperature
  // reports instead.
  if (!heating_ && takes >= 2000 && settings_.keepalive) next_report_ = now_ + 2000;
  done_at_ = now_ + takes;
}

// Applies the command to the position and modes and returns how long the move takes in
// microseconds, or 0 if nothing moves. Text after a semicolon is cut off first, so that letters in
// a remark are not taken for parameters.
std::uint64_t PrinterSimulator::follow_position(const std::string& command) {
  const std::string_view text = std::string_view(command).substr(0, command.find(';'));
  double value = 0;
  if (has_word(text, "G90")) relative_moves_ = relative_e_ = false;
  if (has_word(text, "G91")) relative_moves_ = relative_e_ = true;
  if (has_word(text, "M82")) relative_e_ = false;
  if (has_word(text, "M83")) relative_e_ = true;
  if (has_word(text, "G92")) {
    const bool any = has_letter(text, 'X') || has_letter(text, 'Y') || has_letter(text, 'Z') ||
                     has_letter(text, 'E');
    // A bare G92 zeroes all four axes; with letters, just the named ones change.
    if (!any) position_ = {};
    if (parameter(text, 'X', value)) position_.x = value;
    if (parameter(text, 'Y', value)) position_.y = value;
    if (parameter(text, 'Z', value)) position_.z = value;
    if (parameter(text, 'E', value)) position_.e = value;
    return 0;
  }
  if (has_word(text, "G28")) {
    const bool any = has_letter(text, 'X') || has_letter(text, 'Y') || has_letter(text, 'Z');
    if (!any || has_letter(text, 'X')) position_.x = 0;
    if (!any || has_letter(text, 'Y')) position_.y = 0;
    if (!any || has_letter(text, 'Z')) position_.z = 0;
    return 0;
  }
  if (!has_word(text, "G0") && !has_word(text, "G1")) return 0;
  // The feed is kept for later moves that give no F.
  if (parameter(text, 'F', value) && value > 0) feed_mm_min_ = value;
  SimulatedPosition to = position_;
  auto axis = [&](char letter, double& coordinate, bool relative) {
    if (parameter(text, letter, value)) coordinate = relative ? coordinate + value : value;
  };
  axis('X', to.x, relative_moves_);
  axis('Y', to.y, relative_moves_);
  axis('Z', to.z, relative_moves_);
  axis('E', to.e, relative_e_);
  const double dx = to.x - position_.x, dy = to.y - position_.y, dz = to.z - position_.z;
  double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A move of the E axis alone is timed by its own length.
  if (distance == 0) distance = std::fabs(to.e - position_.e);
  position_ = to;
  const double feed = feed_mm_min_ * speed_percent_ / 100.0;
  if (distance == 0 || feed <= 0) return 0;
  // 10 mm at 1500 mm/min takes 400000 microseconds, or 200000 after "M220 S200". The minimum of 1
  // keeps a very short move apart from 0, which means no move.
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::llround(distance / feed * 60e6)));
}

void PrinterSimulator::queue_move(std::uint64_t us) {
  if (planner_.empty()) {
    const std::uint64_t start = std::max(now_ * 1000, motion_.last_end_us);
    if (motion_.moves == 0) motion_.first_start_us = start;
    // Just the move at the head has an end time. Those behind it hold durations, which
    // planner_step adds as each becomes the head.
    head_end_us_ = start + us;
  }
  planner_.push_back(us);
  ++motion_.moves;
  motion_.move_us += us;
}

std::uint64_t PrinterSimulator::planner_event_ms() const {
  if (planner_.empty()) return never;
  // Rounded up, so that an end at 1500 microseconds is due at 2 ms. At 1 ms planner_step would
  // find nothing finished, and advance_to would repeat the same event without end.
  return (head_end_us_ + 999) / 1000;
}

void PrinterSimulator::planner_step() {
  while (!planner_.empty() && head_end_us_ <= now_ * 1000) {
    planner_.pop_front();
    motion_.last_end_us = head_end_us_;
    // Counted from the previous move's end and not from now_, so the rounding to milliseconds does
    // not add up over a run of moves.
    if (!planner_.empty()) head_end_us_ += planner_.front();
  }
  if (blocked_on_planner_ && planner_.size() < settings_.planner_moves) {
    blocked_on_planner_ = false;
    queue_move(blocked_move_us_);
    // The blocked command now has its slot and is due at once, so the next round of advance_to
    // sends its ok.
    done_at_ = now_;
    next_report_ = never;
  }
}

void PrinterSimulator::report_position() {
  // The counts are 80 per millimetre for X and Y and 400 for Z, so X at 10 gives "Count X:800".
  // They drop the sign because number_text takes an unsigned value.
  say("X:" + millimetres(position_.x) + " Y:" + millimetres(position_.y) + " Z:" +
      millimetres(position_.z) + " E:" + millimetres(position_.e) + " Count X:" +
      number_text(static_cast<std::uint64_t>(std::llround(std::fabs(position_.x) * 80))) + " Y:" +
      number_text(static_cast<std::uint64_t>(std::llround(std::fabs(position_.y) * 80))) + " Z:" +
      number_text(static_cast<std::uint64_t>(std::llround(std::fabs(position_.z) * 400))));
}

void PrinterSimulator::report_capabilities() {
  say("FIRMWARE_NAME:Simulator 1.0 (test build) SOURCE_CODE_URL:none PROTOCOL_VERSION:1.0 "
      "MACHINE_TYPE:Simulated EXTRUDER_COUNT:1");
  // Follows the same setting that decides whether M155 is obeyed or answered as unknown.
  say(std::string("Cap:AUTOREPORT_TEMP:") + (settings_.auto_report_capable ? "1" : "0"));
  say(std::string("Cap:EMERGENCY_PARSER:") + (settings_.emergency_parser ? "1" : "0"));
  say("Cap:AUTOREPORT_POS:0");
  say("Cap:EEPROM:0");
}

std::string PrinterSimulator::ok_line() const {
  if (!settings_.advanced_ok) return "ok";
  std::string line = "ok";
  if (current_.number != 0) line += " N" + number_text(current_.number);
  // An empty planner of 16 gives P15, and a command buffer of 4 with nothing queued gives B3. The
  // min in each subtraction stops it at 0 instead of wrapping.
  const std::size_t planner = settings_.planner_moves == 0 ? 16 : settings_.planner_moves;
  // The firmware counts the command it answers as still in its buffer.
  const std::size_t used = queue_.size() + 1;
  line += " P" + number_text(planner - std::min(planner, planner_.size() + 1));
  line += " B" + number_text(settings_.command_buffer - std::min(settings_.command_buffer, used));
  return line;
}

void PrinterSimulator::finish_current() {
  executing_ = false;
  done_at_ = next_report_ = never;
  if (heating_) {
    // Has to run before heating_ is cleared, or the reading would stay at its last report.
    update_temperatures();
    heating_ = false;
  }
  // The command and its position are recorded together, whether or not a reply gets out.
  executed_.push_back(current_.text);
  positions_.push_back(position_);
  positions_.back().feed = feed_mm_min_;
  positions_.back().relative_moves = relative_moves_;
  positions_.back().relative_e = relative_e_;
  const SimulatorFaults& f = settings_.faults;
  if (fires(fired_.garbage_reply_line, f.garbage_reply_line, current_.number)) {
    say("ErrorNchecksum mism1");
    say("Resend: 0" + number_text(current_.number + 100000));
    say("Resend: 1x");
    say("o\xC3k T:20\xFF");
    say("echo:Unknown command: \"M999 kill()\"");
  }
  if (fires(fired_.stray_request_line, f.stray_request_line, current_.number))
    say("Resend: " + number_text(current_.number - static_cast<std::uint64_t>(f.stray_request_back)));
  // Drops the whole reply, so an M114 loses its position report as well.
  if (fires(fired_.lost_ok_line, f.lost_ok_line, current_.number)) {
    // nothing
  } else if (has_word(current_.text, "M105")) {
    // The temperatures go on the ok line itself, not on a line before it.
    say("ok" + temperature_report());
  } else {
    if (has_word(current_.text, "M114")) report_position();
    if (has_word(current_.text, "M115")) report_capabilities();
    if (has_word(current_.text, "M155") && !settings_.auto_report_capable)
      say("echo:Unknown command: \"" + current_.text + "\"");
    say(ok_line());
  }
  if (settings_.idle_wait) next_wait_ = now_ + 1000;
}

std::uint64_t PrinterSimulator::next_event_ms() const {
  if (disconnected_ || dead_) return never;
  std::uint64_t next = std::min({done_at_, next_report_, boot_done_, next_wait_, next_auto_report_,
                                 planner_event_ms()});
  // Idle time runs from the last command's start or the last move's end, whichever is later, and
  // does not count while a command or a move is under way.
  if (settings_.motor_idle_ms != 0 && motors_on_ && planner_.empty() && !executing_) {
    const std::uint64_t last = std::max(last_command_ms_, (motion_.last_end_us + 999) / 1000);
    next = std::min(next, last + settings_.motor_idle_ms);
  }
  return next;
}

void PrinterSimulator::advance_to(std::uint64_t now_ms) {
  // The clock does not run backwards: an earlier time is treated as now.
  if (now_ms < now_) now_ms = now_;
  for (;;) {
    // Read first in every round, since a command started here may be due before the other events.
    // Each branch below must clear or postpone its timer, or the loop would not end. Events due at
    // the same time are taken one per round, in the order of the branches.
    read_commands();
    const std::uint64_t next = next_event_ms();
    if (next > now_ms) break;
    now_ = next;
    if (next == boot_done_) {
      boot_done_ = never;
      booting_ = false;
      say("start");
      say("echo: External Reset");
      say("echo: Last Updated: 2026-01-01 | Author: (simulator)");
      say("echo: Free Memory: 4096  PlannerBufferBytes: 1232");
      if (settings_.idle_wait) next_wait_ = now_ + 1000;
      if (settings_.auto_report) next_auto_report_ = now_ + 1000;
    } else if (next == planner_event_ms()) {
      // Comes before the command that ends in the same millisecond, so that its ok counts the
      // freed slot.
      planner_step();
    } else if (next == done_at_) {
      finish_current();
    } else if (next == next_report_) {
      if (heating_) {
        update_temperatures();
        say(temperature_report());
        next_report_ = now_ + 1000;
      } else {
        say("echo:busy: processing");
        next_report_ = now_ + 2000;
      }
    } else if (next == next_auto_report_) {
      say(temperature_report());
      next_auto_report_ = now_ + auto_report_ms_;
    } else if (next == next_wait_) {
      say("wait");
      next_wait_ = now_ + 1000;
    } else {
      // The idle timeout: the motors go off, their position with them.
      motors_on_ = false;
      motors_timed_out_ = true;
    }
  }
  now_ = now_ms;
}

std::string PrinterSimulator::take_output() {
  std::string out;
  // The swap empties output_, so each reply is handed out once.
  out.swap(output_);
  return out;
}

}  // namespace test_support
