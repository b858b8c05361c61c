#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "toolpath/entered_values.h"
#include "toolpath/fixed3.h"
#include "toolpath/line_sink.h"
#include "toolpath/sweep_list.h"

namespace toolpath {

// Where the print head is and how much filament has been pushed so far.
struct ToolState {
  float x = -70.0f;
  float y = 72.0f;
  float z = 0.0f;
  float e = 0.0f;
};

// Every move changes a coordinate the same way: widen to double, add the
// double step, round back to single precision. The step counts of every
// loop, and so the number of lines, follow from this.
inline float stepped(float value, double step) {
  return static_cast<float>(static_cast<double>(value) + step);
}

// The generator's own state, owned by the generator thread (or a test).
struct Generator {
  Generator(const EnteredValues& entered, LineSink& line_sink)
      : values(entered),
        speed_text(field_text(entered.speed)),
        sink(line_sink) {}

  const EnteredValues& values;
  std::string_view speed_text;
  LineSink& sink;
  ToolState tool;
  std::uint16_t feed_rate = 0;
  SweepList work;
  // Set once the sink refuses a line: nothing more is sent.
  bool stopped = false;
};

// Formats one line into a reused buffer and hands it to the sink.
class LineBuilder {
 public:
  explicit LineBuilder(Generator& generator) : generator_(generator) {}

  LineBuilder& text(std::string_view s) {
    std::memcpy(end_, s.data(), s.size());
    end_ += s.size();
    return *this;
  }
  LineBuilder& number(float value) {
    end_ = write_fixed3(end_, value);
    return *this;
  }
  LineBuilder& integer(unsigned value);

  // Appends the line feed and sends the line.
  void send();

 private:
  Generator& generator_;
  // Longest line is 34 bytes; room for any one number of the widest kind.
  char buffer_[48 + fixed3_max_length];
  char* end_ = buffer_;
};

}  // namespace toolpath
