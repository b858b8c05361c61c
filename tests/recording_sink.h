#pragma once

#include <string>
#include <vector>

#include "toolpath/line_sink.h"

namespace test_support {

// Keeps every line it is given (without its line feed) and can refuse
// lines after a given number, like a driver that went away.
class RecordingSink final : public toolpath::LineSink {
 public:
  int send_line(const char* text, std::size_t length) override {
    if (accepted_ >= refuse_after) return -1;
    ++accepted_;
    bool has_feed = length > 0 && text[length - 1] == '\n';
    if (!has_feed) ++lines_without_feed;
    lines.emplace_back(text, has_feed ? length - 1 : length);
    return 1;
  }

  std::vector<std::string> lines;
  std::size_t refuse_after = static_cast<std::size_t>(-1);
  int lines_without_feed = 0;

 private:
  std::size_t accepted_ = 0;
};

}  // namespace test_support
