#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/input_file.h"

namespace printer {

// The lines of an open file, cut out of blocks read as they are needed, as
// std::getline cuts them: a line ends at '\n', which it does not keep, and
// a last line without one still counts.
class BlockLines {
 public:
  static constexpr std::size_t usual_block_bytes = 64 * 1024;
  BlockLines() : BlockLines(usual_block_bytes) {}
  explicit BlockLines(std::size_t block_bytes);

  // False at the end of the file or when a read failed (failed() says which).
  bool next(platform::InputFile& file, std::string& line);
  bool failed() const { return failed_; }
  // Forgets what was read, for a file rewound to its start.
  void restart();

 private:
  std::vector<char> block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace printer
