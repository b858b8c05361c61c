#include "toolpath/sweep.h"

namespace toolpath {

void build_ascending(SweepList& list, float start, float end) {
  for (float v = start; end > v; v = stepped(v, 0.04)) list.append(v);
}

void sweep_x_forward(Generator& generator, const SweepList& list) {
  for (float value : list) {
    if (generator.stopped) return;
    emit_x(generator, value);
  }
}

void sweep_x_backward(Generator& generator, const SweepList& list) {
  for (auto value = list.rbegin(); value != list.rend(); ++value) {
    if (generator.stopped) return;
    emit_x(generator, *value);
  }
}

void emit_x(Generator& generator, float value) {
  // Values just around zero print as a plain "0.000", never "-0.000"; the
  // window is deliberately wider on the positive side.
  double widened = value;
  float printed = (widened > -0.001 && widened < 0.009) ? 0.0f : value;
  generator.tool.e = stepped(generator.tool.e, 0.003);
  LineBuilder(generator)
      .text("G1 F").text(generator.speed_text)
      .text(" E").number(generator.tool.e)
      .text(" X").number(printed)
      .send();
}

}  // namespace toolpath
