#include "front/jobs/print_progress_line.h"

#include <cmath>
#include <vector>

#include "front/jobs/print_plan.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

// Tenths of a percent, written with a decimal comma and no locale.
std::string percent_text(std::uint64_t done, std::uint64_t total) {
  std::uint64_t tenths = total == 0 ? 0 : done * 1000 / total;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " %";
}

std::string degrees(double value) { return std::to_string(std::lround(value)); }

}  // namespace

std::string print_progress_line(const PrintStatus& status, int columns) {
  std::vector<std::string> pieces;
  pieces.push_back("ligne " + std::to_string(status.acknowledged_lines) + "/" +
                   std::to_string(status.total_lines) + " (" +
                   percent_text(status.acknowledged_lines, status.total_lines) + ")" +
                   (status.paused ? " EN PAUSE" : ""));
  if (status.layers > 0)
    pieces.push_back("couche " + std::to_string(status.layer) + "/" +
                     std::to_string(status.layers));
  if (status.temperatures.has_nozzle)
    pieces.push_back((status.heating ? "chauffe " : "buse ") +
                     degrees(status.temperatures.nozzle) + "/" +
                     degrees(status.temperatures.nozzle_target) + " °C"_latin1);
  if (status.seconds_left >= 0) {
    pieces.push_back("reste " + duration_text(status.seconds_left));
    pieces.push_back(end_time_text(status.seconds_left));
  }
  std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  for (;;) {
    std::string line;
    for (const std::string& piece : pieces) line += (line.empty() ? "" : " - ") + piece;
    // Latin-1: one byte, one column.
    if (line.size() <= room) return line;
    if (pieces.size() == 1) return line.substr(0, room);
    pieces.pop_back();
  }
}

}  // namespace front
