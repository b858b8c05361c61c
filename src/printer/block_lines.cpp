/*
 * Bytes from begin_ to end_ are those still to be cut; another block is read only once they are
 * used up, so a line that spans blocks is gathered in pieces.
 */
#include "printer/block_lines.h"

#include <cstring>

namespace printer {

BlockLines::BlockLines(std::size_t block_bytes) : block_(block_bytes) {}

bool BlockLines::next(platform::InputFile& file, std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (begin_ < end_) {
      any = true;
      const char* start = block_.data() + begin_;
      const void* newline = std::memchr(start, '\n', end_ - begin_);
      if (newline) {
        const std::size_t length = static_cast<const char*>(newline) - start;
        line.append(start, length);
        begin_ += length + 1;
        return true;
      }
      line.append(start, end_ - begin_);
      begin_ = end_;
    }
    // Pieces gathered before the end make a last line without '\n'; after a failed read no line is
    // given until restart().
    if (at_end_ || failed_) return any && !failed_;
    std::size_t got = 0;
    std::string reason;
    if (!file.read(block_.data(), block_.size(), got, reason)) {
      failed_ = true;
      return false;
    }
    begin_ = 0;
    end_ = got;
    if (got == 0) at_end_ = true;
  }
}

void BlockLines::restart() {
  begin_ = end_ = 0;
  at_end_ = failed_ = false;
}

}  // namespace printer
