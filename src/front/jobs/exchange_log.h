#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <fstream>
#include <string>
#include <string_view>

#include "printer/print_observer.h"

namespace front {

// The lines exchanged with the printer: all of them, time-stamped, into the
// file of --log; without one, the last few kept for when the print fails.
class ExchangeLog {
 public:
  static constexpr std::size_t kept_lines = 200;

  // False with |error| when the log file cannot be created.
  bool open(const std::string& path, std::string& error);
  void add(printer::Direction direction, std::string_view line);
  void note(std::string_view text);  // a message of ours, into the file only
  // Time stamps count from here: the port's first exchange.
  void start_clock() { start_ = std::chrono::steady_clock::now(); }
  bool to_file() const { return file_.is_open(); }
  // The kept lines, oldest first, one a line.
  std::string kept() const;

 private:
  std::string stamped(char mark, std::string_view line) const;

  std::ofstream file_;
  std::deque<std::string> last_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace front
