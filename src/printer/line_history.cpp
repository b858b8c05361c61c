#include "printer/line_history.h"

namespace printer {

LineHistory::LineHistory(std::size_t capacity)
    : lines_(capacity == 0 ? 1 : capacity), used_(lines_.size(), false) {}

SentLine& LineHistory::add(std::uint64_t number) {
  const std::size_t slot = number % lines_.size();
  used_[slot] = true;
  SentLine& line = lines_[slot];
  // The other fields keep the slot's former content until the caller fills them.
  line.number = number;
  return line;
}

const SentLine* LineHistory::find(std::uint64_t number) const {
  const std::size_t slot = number % lines_.size();
  if (!used_[slot] || lines_[slot].number != number) return nullptr;
  return &lines_[slot];
}

}  // namespace printer
