/*
 * Wraps the layer program in opening and closing G-code and finishes each line. One Generator per
 * call carries the tool position, the entered texts and the stop flag through all three parts.
 * LineBuilder::send is where the flag gets set, so after a refusal the remaining parts still run
 * but send nothing.
 */
#include "toolpath/generator.h"

#include <charconv>

#include "toolpath/generator_state.h"
#include "toolpath/layer_program.h"
#include "toolpath/text_number.h"

namespace toolpath {

LineBuilder& LineBuilder::integer(unsigned value) {
  // Ten bytes hold the largest 32-bit value, 4294967295.
  end_ = std::to_chars(end_, end_ + 10, value).ptr;
  return *this;
}

void LineBuilder::send() {
  // Dropping the line here is what lets the closing sequence run without a check of its own.
  if (generator_.stopped) return;
  *end_++ = '\n';
  if (generator_.sink.send_line(buffer_, static_cast<std::size_t>(end_ - buffer_)) != 1)
    generator_.stopped = true;
  end_ = buffer_;
}

namespace {

// A leading "-" negates whatever follows, so "-" alone is negative zero.
float calibration_height(std::string_view text) {
  if (!text.empty() && text.front() == '-')
    return static_cast<float>(-leading_decimal(text.substr(1)));
  return static_cast<float>(leading_decimal(text));
}

void send_fixed(Generator& g, std::string_view line) {
  LineBuilder(g).text(line).send();
}

void send_opening_sequence(Generator& g) {
  std::string_view temperature = field_text(g.values.temperature);
  send_fixed(g, "G90");
  LineBuilder(g)
      .text("G1 F600 X").number(-70.0f)
      .text(" Y").number(72.0f)
      .text(" Z").number(g.tool.z)
      .send();
  LineBuilder(g).text("M106 S").text(temperature).send();
  LineBuilder(g).text("M109 S").text(temperature).send();
}

void send_closing_sequence(Generator& g) {
  send_fixed(g, "M106 S0");
  send_fixed(g, "M109 S0");
  send_fixed(g, "G92 E0.0");
  send_fixed(g, "G28");
}

}  // namespace

bool generate_program(const EnteredValues& values, LineSink& sink) {
  Generator g(values, sink);
  g.tool.x = -70.0f;
  g.tool.y = 72.0f;
  g.feed_rate = leading_integer_u16(field_text(values.speed));
  // Must come before the opening sequence, whose travel line prints tool.z.
  g.tool.z = calibration_height(field_text(values.calibration));
  g.tool.e = 0.0f;
  send_opening_sequence(g);
  run_layer_program(g);
  send_closing_sequence(g);
  return !g.stopped;
}

}  // namespace toolpath
