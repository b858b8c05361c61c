#pragma once

#include <cstddef>

namespace toolpath {

// Where the generator hands each formatted line. send_line returns 1 once the
// line has been taken and acknowledged, -1 when it was refused or the
// receiving side is gone; the generator stops at the first -1.
class LineSink {
 public:
  virtual int send_line(const char* text, std::size_t length) = 0;

 protected:
  ~LineSink() = default;
};

}  // namespace toolpath
