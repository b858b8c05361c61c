/*
 * Writes the state of a print as one row of French text that fits the terminal. The parts are
 * gathered in display order, each with a rank, and the lowest rank is removed until the joined row
 * fits. The row for the printer alone uses the same helpers, so a reading looks alike in both.
 */
#include "front/jobs/print_progress_line.h"

#include <cmath>
#include <vector>

#include "front/jobs/print_plan.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

// Tenths of a percent, written with a decimal comma and no locale.
std::string percent_text(std::uint64_t done, std::uint64_t total) {
  // Rounds down, so 100,0 % appears only when every line is done: 2058164 of 4116329 gives 499
  // tenths, "49,9 %". An empty total gives 0,0 % instead of a division by zero.
  std::uint64_t tenths = total == 0 ? 0 : done * 1000 / total;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " %";
}

std::string degrees(double value) { return std::to_string(std::lround(value)); }

std::string nozzle_text(const PrintStatus& status) {
  return (status.heating ? "chauffe " : "buse ") + degrees(status.temperatures.nozzle) + "/" +
         degrees(status.temperatures.nozzle_target) + " °C"_latin1;
}

std::string bed_text(const PrintStatus& status) {
  return "plateau " + degrees(status.temperatures.bed) + "/" +
         degrees(status.temperatures.bed_target) + " °C"_latin1;
}

std::string speed_text(const PrintStatus& status) {
  return "vitesse " + std::to_string(status.speed_percent) + " %";
}

struct Piece {
  std::string text;
  int keep_rank;  // the lowest goes first when room runs out
};

}  // namespace

std::string print_progress_line(const PrintStatus& status, int columns, PrinterState printer) {
  std::vector<Piece> pieces;
  pieces.push_back({"ligne " + std::to_string(status.acknowledged_lines) + "/" +
                        std::to_string(status.total_lines) + " (" +
                        percent_text(status.acknowledged_lines, status.total_lines) + ")" +
                        (status.paused ? " EN PAUSE" : ""),
                    100});
  if (status.layers > 0)
    pieces.push_back(
        {"couche " + std::to_string(status.layer) + "/" + std::to_string(status.layers), 1});
  if (printer == PrinterState::in_line) {
    if (status.temperatures.has_nozzle) pieces.push_back({nozzle_text(status), 5});
    if (status.temperatures.has_bed) pieces.push_back({bed_text(status), 2});
    if (status.speed_percent != 100) pieces.push_back({speed_text(status), 3});
  }
  if (status.seconds_left >= 0) {
    pieces.push_back({"reste " + duration_text(status.seconds_left), 4});
    pieces.push_back({end_time_text(status.seconds_left), 0});
  }
  // One column or fewer, even a negative count, leaves no room rather than wrapping round to a
  // huge unsigned value.
  std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 0;
  for (;;) {
    std::string line;
    for (const Piece& piece : pieces) line += (line.empty() ? "" : " - ") + piece.text;
    // Latin-1: one byte, one column.
    if (line.size() <= room) return line;
    // The line count is cut, not removed, which ends the loop and keeps the list from becoming
    // empty.
    if (pieces.size() == 1) return line.substr(0, room);
    // The ranks all differ, so the order of removal is fixed; erasing keeps the others in display
    // order.
    auto lowest = pieces.begin();
    for (auto it = pieces.begin(); it != pieces.end(); ++it)
      if (it->keep_rank < lowest->keep_rank) lowest = it;
    pieces.erase(lowest);
  }
}

std::string printer_state_text(const PrintStatus& status) {
  std::string text;
  if (status.temperatures.has_nozzle) text = nozzle_text(status) + " - ";
  if (status.temperatures.has_bed) text += bed_text(status) + " - ";
  // The speed closes the row in every case, so no separator is left hanging.
  return text + speed_text(status);
}

}  // namespace front
