#include "front/jobs/exchange_log.h"

#include <charconv>

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace front {

bool ExchangeLog::open(const std::string& path, std::string& error) {
  file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_) {
    error = "impossible de créer le journal "_latin1 + platform::shown_name(path);
    return false;
  }
  return true;
}

// "   12.345 > N7 G1 X1*52": seconds since the port opened, then who spoke.
std::string ExchangeLog::stamped(char mark, std::string_view line) const {
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char number[32];
  auto end = std::to_chars(number, number + sizeof number, seconds, std::chars_format::fixed, 3).ptr;
  std::string text(number, end);
  if (text.size() < 9) text.insert(0, 9 - text.size(), ' ');
  text += ' ';
  text += mark;
  text += ' ';
  text += line;
  return text;
}

void ExchangeLog::add(printer::Direction direction, std::string_view line) {
  std::string text = stamped(direction == printer::Direction::sent ? '>' : '<', line);
  if (file_.is_open()) {
    file_ << text << '\n';
    // Flushed at once: the log is read after a crash or a kill too.
    file_.flush();
    return;
  }
  if (last_.size() == kept_lines) last_.pop_front();
  last_.push_back(std::move(text));
}

void ExchangeLog::note(std::string_view text) {
  if (file_.is_open()) {
    file_ << stamped('#', text) << '\n';
    file_.flush();
  }
}

std::string ExchangeLog::kept() const {
  std::string text;
  // The printer's bytes may be anything: each line marked, for the display
  // filter.
  for (const std::string& line : last_) text += platform::shown_name(line) + '\n';
  return text;
}

}  // namespace front
