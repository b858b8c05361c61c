#pragma once

#include <cstdint>
#include <string_view>

// What the host knows of the printer's motion from the lines it sent: the
// modes (G90/G91, M82/M83), the feed, the position of each axis where a
// line set it, and each move's time at its feed. Parking and the silence
// rule read it; the firmware's own acceleration makes real moves somewhat
// longer.
namespace printer {

struct AxisValue {
  bool known = false;
  double value = 0;
};

class MoveTracker {
 public:
  // Follows |text| (a line as sent, comments allowed); returns the move's
  // time at its feed in microseconds, 0 for a line that does not move.
  std::uint64_t follow(std::string_view text);

  bool relative_moves() const { return relative_moves_; }
  bool relative_extrusion() const { return relative_e_; }
  // The feed last set (mm/min), if a line set one.
  AxisValue feed() const { return feed_; }
  AxisValue x() const { return x_; }
  AxisValue y() const { return y_; }
  AxisValue z() const { return z_; }

 private:
  bool relative_moves_ = false, relative_e_ = false;
  AxisValue feed_, x_, y_, z_;
};

}  // namespace printer
