#include "printer_simulator.h"

#include <algorithm>
#include <charconv>

namespace test_support {
namespace {

// The firmware's own sum, written apart from the host's on purpose.
unsigned xor_of(std::string_view bytes) {
  unsigned sum = 0;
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

bool has_word(std::string_view text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  return text.size() == word.size() || text[word.size()] < '0' || text[word.size()] > '9';
}

bool parameter(std::string_view text, char letter, double& value) {
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == letter) {
      const char* begin = text.data() + at + 2;
      return std::from_chars(begin, text.data() + text.size(), value).ec == std::errc{};
    }
  }
  return false;
}

bool fires(std::uint64_t& fired, std::uint64_t wanted, std::uint64_t number) {
  if (wanted == 0 || number != wanted || fired != 0) return false;
  fired = 1;
  return true;
}

}  // namespace

PrinterSimulator::PrinterSimulator(const SimulatorSettings& settings) : settings_(settings) {}

void PrinterSimulator::say(std::string_view line) {
  if (dead_ || silent_ || disconnected_ || settings_.faults.never_answer) return;
  output_.append(line);
  output_.push_back('\n');
}

void PrinterSimulator::open(std::uint64_t now_ms) {
  advance_to(now_ms);
  if (settings_.resets_on_open) restart();
}

void PrinterSimulator::restart() {
  queue_.clear();
  receive_.clear();
  executing_ = false;
  done_at_ = next_report_ = never;
  heating_ = false;
  last_number_ = 0;
  nozzle_target_ = bed_target_ = 0;
  booting_ = true;
  boot_done_ = now_ + settings_.reset_ms;
  next_wait_ = never;
}

std::string PrinterSimulator::temperature_report() const {
  return " T:" + degrees(nozzle_) + " /" + degrees(nozzle_target_) + " B:" + degrees(bed_) +
         " /" + degrees(bed_target_) + " @:0 B@:0";
}

void PrinterSimulator::update_temperatures() {
  if (!heating_) return;
  const double part = std::min(1.0, static_cast<double>(now_ - heat_start_) /
                                        static_cast<double>(std::max<std::uint64_t>(1, settings_.heating_ms)));
  double& reading = heating_bed_ ? bed_ : nozzle_;
  const double target = heating_bed_ ? bed_target_ : nozzle_target_;
  reading = heat_from_ + (target - heat_from_) * part;
}

void PrinterSimulator::receive(std::string_view bytes, std::uint64_t now_ms) {
  advance_to(now_ms);
  if (disconnected_ || dead_ || booting_ || settings_.faults.never_answer) return;
  // The emergency parser reads M108 as the bytes come, even in a wait.
  if (settings_.emergency_parser && heating_ && bytes.find("M108") != std::string_view::npos) {
    update_temperatures();
    done_at_ = now_;
  }
  const std::size_t room = settings_.receive_buffer - std::min(settings_.receive_buffer, receive_.size());
  receive_.append(bytes.substr(0, room));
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
    output_.clear();
    return;
  }
  if (fires(fired_.silent_line, f.silent_line, number)) silent_ = true;
  if (fires(fired_.stuck_line, f.stuck_line, number)) {
    stuck_ = true;
    return;
  }
  if (fires(fired_.corrupt_line, f.corrupt_line, number) ||
      (f.always_corrupt_line != 0 && number == f.always_corrupt_line)) {
    line[line.size() / 2] ^= 0x08;
  }
  if (fires(fired_.resend_back_line, f.resend_back_line, number)) {
    lost_requests_ = f.resend_back_lost;
    line[line.size() / 2] ^= 0x10;
  }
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
  const auto sum_parsed = std::from_chars(line.data() + star + 1, line.data() + line.size(), sum);
  if (sum_parsed.ec != std::errc{} || sum_parsed.ptr != line.data() + line.size() ||
      sum != xor_of(std::string_view(line).substr(0, star))) {
    const bool lose = lost_requests_ > 0;
    if (lose) --lost_requests_;
    reject("Error:checksum mismatch", lose);
    return;
  }
  if (fires(fired_.resend_burst_line, f.resend_burst_line, number)) {
    // What a host with several lines in flight gets: one request per line.
    for (int i = 0; i < f.resend_burst; ++i) reject("Error:checksum mismatch", false);
    return;
  }
  std::string command(command_part);
  while (!command.empty() && command.back() == ' ') command.pop_back();
  if (m110) {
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
    receive_.erase(0, end + 1);
    read_line(std::move(line));
    if (!queue_.empty()) start_next();
  }
  if (!executing_ && !queue_.empty()) start_next();
}

void PrinterSimulator::start_next() {
  if (executing_ || queue_.empty() || dead_) return;
  current_ = queue_.front();
  queue_.pop_front();
  executing_ = true;
  next_wait_ = never;
  const std::string& text = current_.text;
  std::uint64_t takes = settings_.line_ms;
  double value = 0;
  if (has_word(text, "M104") && parameter(text, 'S', value)) nozzle_target_ = value;
  if (has_word(text, "M140") && parameter(text, 'S', value)) bed_target_ = value;
  const bool nozzle_wait = has_word(text, "M109") && parameter(text, 'S', value);
  const bool bed_wait = has_word(text, "M190") && parameter(text, 'S', value);
  if (nozzle_wait || bed_wait) {
    (nozzle_wait ? nozzle_target_ : bed_target_) = value;
    const double reading = nozzle_wait ? nozzle_ : bed_;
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
  if (!heating_ && takes >= 2000) next_report_ = now_ + 2000;
  done_at_ = now_ + takes;
}

void PrinterSimulator::finish_current() {
  executing_ = false;
  done_at_ = next_report_ = never;
  if (heating_) {
    update_temperatures();
    heating_ = false;
  }
  executed_.push_back(current_.text);
  const SimulatorFaults& f = settings_.faults;
  if (fires(fired_.garbage_reply_line, f.garbage_reply_line, current_.number)) {
    say("ErrorNchecksum mism1");
    say("Resend: 0" + number_text(current_.number + 100000));
    say("Resend: 1x");
    say("o\xC3k T:20\xFF");
    say("echo:Unknown command: \"M999 kill()\"");
  }
  if (fires(fired_.lost_ok_line, f.lost_ok_line, current_.number)) {
    // nothing
  } else if (has_word(current_.text, "M105")) {
    say("ok" + temperature_report());
  } else if (settings_.advanced_ok) {
    say("ok N" + number_text(last_number_) + " P15 B3");
  } else {
    say("ok");
  }
  if (settings_.idle_wait) next_wait_ = now_ + 1000;
}

std::uint64_t PrinterSimulator::next_event_ms() const {
  if (disconnected_ || dead_) return never;
  std::uint64_t next = std::min({done_at_, next_report_, boot_done_, next_wait_, next_auto_report_});
  return next;
}

void PrinterSimulator::advance_to(std::uint64_t now_ms) {
  if (now_ms < now_) now_ms = now_;
  for (;;) {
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
      next_auto_report_ = now_ + 1000;
    } else if (next == next_wait_) {
      say("wait");
      next_wait_ = now_ + 1000;
    }
  }
  now_ = now_ms;
}

std::string PrinterSimulator::take_output() {
  std::string out;
  out.swap(output_);
  return out;
}

}  // namespace test_support
