/*
 * Produces the body of the program: base strips swept from one list of X values, a travel line,
 * then the zig-zag cycles. The helpers share the position in g.tool, and each starts where the one
 * before left it, so their order matters. Side and front loops end on the rounded coordinate, not
 * on a step count, so a change to a step or a bound changes the number of lines.
 */
#include "toolpath/layer_program.h"

#include <cmath>

#include "toolpath/sweep.h"

namespace toolpath {

namespace {

constexpr float strip_y_positions[4] = {71.2f, 70.4f, 69.6f, 68.8f};
constexpr int cycle_count = 242;
constexpr int cycles_with_sides = 70;

void send_z(Generator& g) { LineBuilder(g).text("G1 Z").number(g.tool.z).send(); }

void raise_z_twice(Generator& g) {
  for (int i = 0; i < 2; ++i) {
    g.tool.z = stepped(g.tool.z, 0.1);
    send_z(g);
  }
}

// X and Y are literals that must match g.tool: the strips leave tool.x and tool.y alone, and the
// first cycle starts from them.
void send_travel_to_start(Generator& g) {
  LineBuilder(g)
      .text("G1 F600 X").number(-70.0f)
      .text(" Y").number(72.0f)
      .text(" Z").number(g.tool.z)
      .send();
}

// Prints E, then advances it: the value printed is the one before the step.
void e_line(Generator& g, double step) {
  LineBuilder(g).text("G1 E").number(g.tool.e).send();
  g.tool.e = stepped(g.tool.e, step);
}

// Prints before stepping, as e_line does, so the value that ends a loop is printed by the next
// move along that axis.
void axis_line(Generator& g, const char* axis, float& coordinate, double step) {
  LineBuilder(g)
      .text("G1 F").integer(g.feed_rate)
      .text(axis).number(coordinate)
      .send();
  coordinate = stepped(coordinate, step);
}

void side_step(Generator& g, double y_step) {
  e_line(g, 0.01);
  axis_line(g, " Y", g.tool.y, y_step);
}

void front_step(Generator& g, double x_step, double y_step) {
  e_line(g, 0.02);
  axis_line(g, " X", g.tool.x, x_step);
  axis_line(g, " Y", g.tool.y, y_step);
}

// Here the value printed is the one after the step.
void z_raise(Generator& g) {
  // One raise adds 0.35, so the two of a full cycle climb 0.7; the first cycle has just one.
  for (double step : {0.1, 0.1, 0.1, 0.05}) {
    g.tool.z = stepped(g.tool.z, step);
    LineBuilder(g).text("G1 F").integer(g.feed_rate).text(" Z").number(g.tool.z).send();
  }
}

void side_down(Generator& g) {
  while (!g.stopped && static_cast<double>(g.tool.y) > -72.0) side_step(g, -0.04);
}

void side_up(Generator& g) {
  while (!g.stopped && static_cast<double>(g.tool.y) < 72.0) side_step(g, 0.04);
}

// Only X ends the loop, and the sign of x_step picks which side of zero to wait for; Y just
// follows. One step is made before the first test.
void front_towards_middle(Generator& g, double x_step, double y_step) {
  do front_step(g, x_step, y_step);
  while (!g.stopped && (x_step > 0 ? static_cast<double>(g.tool.x) < 0.0
                                   : static_cast<double>(g.tool.x) > 0.0));
}

void front_towards_end(Generator& g, double x_step, double y_step) {
  do front_step(g, x_step, y_step);
  while (!g.stopped && (x_step > 0 ? static_cast<double>(g.tool.x) < 70.0
                                   : static_cast<double>(g.tool.x) > -70.0));
}

void print_base_strips(Generator& g) {
  // Built once and reused by all sweeps, because build_ascending appends and a second call would
  // double the list.
  build_ascending(g.work, -71.0f, std::fabs(-71.0f));
  for (int strip = 1; strip <= 5; ++strip) {
    sweep_x_forward(g, g.work);
    raise_z_twice(g);
    sweep_x_backward(g, g.work);
    raise_z_twice(g);
    sweep_x_forward(g, g.work);
    raise_z_twice(g);
    sweep_x_backward(g, g.work);
    if (strip <= 4) {
      // Undoes the six 0.1 raises so that the next strip starts at the same height. The fifth
      // strip skips this, and the cycles start 0.6 above the calibration height.
      for (int i = 0; i < 6; ++i) {
        g.tool.z = stepped(g.tool.z, -0.1);
        send_z(g);
      }
      LineBuilder(g).text("G1 Y").number(strip_y_positions[strip - 1]).send();
    }
  }
}

void print_cycles(Generator& g) {
  for (int n = 0; n < cycle_count && !g.stopped;) {
    if (n < cycles_with_sides) side_down(g);
    front_towards_middle(g, 0.1, -0.04);
    front_towards_end(g, 0.1, 0.04);
    if (n > 0) z_raise(g);
    if (n < cycles_with_sides) {
      // Up and down again brings Y back to the low end, where the return front starts.
      side_up(g);
      side_down(g);
    }
    front_towards_middle(g, -0.1, -0.04);
    front_towards_end(g, -0.1, 0.04);
    ++n;
    // Tested after the increment, so cycle 69 leaves Y at the low end, where the cycles without
    // sides need it.
    if (n < cycles_with_sides) side_up(g);
    z_raise(g);
  }
}

}  // namespace

void run_layer_program(Generator& generator) {
  print_base_strips(generator);
  send_travel_to_start(generator);
  print_cycles(generator);
}

}  // namespace toolpath
