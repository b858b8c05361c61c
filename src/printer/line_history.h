#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The last lines sent, by line number, for the firmware's resend requests.
// A number keeps its text for good: a resend is the same bytes again.
namespace printer {

struct SentLine {
  std::uint64_t number = 0;
  std::string framed;  // "N<n> <text>*<sum>" and its line feed
  std::size_t text_begin = 0, text_length = 0;
  std::uint64_t file_line = 0;  // 0 for the host's own lines
  bool heating_wait = false;
  std::uint64_t planned_us = 0;  // the move's own time at its feed

  std::string_view text() const {
    return std::string_view(framed).substr(text_begin, text_length);
  }
  std::string_view without_line_feed() const {
    return std::string_view(framed).substr(0, framed.size() - 1);
  }
};

class LineHistory {
 public:
  explicit LineHistory(std::size_t capacity);
  // Keeps a new line under the next number; the oldest may go.
  SentLine& add(std::uint64_t number);
  // The line sent under |number|, or null when it is not, or no longer, kept.
  const SentLine* find(std::uint64_t number) const;

 private:
  std::vector<SentLine> lines_;
  std::vector<bool> used_;
};

}  // namespace printer
