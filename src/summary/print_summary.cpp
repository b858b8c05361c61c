/*
 * Follows a G-code stream line by line and keeps running figures. add_line sorts each line: moves
 * go to the planner for their time and, when E advances, widen the box and raise the filament and
 * layer counts. G92, G28 and M109 change the position or stop the planner. finish derives volume,
 * mass and height from the totals.
 */
#include "summary/print_summary.h"

#include <algorithm>
#include <numbers>

#include "summary/gcode_words.h"

namespace summary {

PrintSummary::PrintSummary(const MotionLimits& limits) : planner_(limits) {}

void PrintSummary::add_line(const char* text, std::size_t length) {
  ++figures_.lines;
  figures_.bytes += length;
  const char* end = text + length;
  while (end > text && (end[-1] == '\n' || end[-1] == '\r')) --end;
  // Nearly every line is a move in the program's own form.
  MoveWords words;
  if (end - text > 3 && text[0] == 'G' && text[1] == '1' && text[2] == ' ' &&
      read_written_move(text + 3, end, words)) {
    move(words);
    return;
  }
  if (end - text < 2 || (text[0] != 'G' && text[0] != 'M')) return;
  double number;
  const char* p = read_number(text + 1, end, number);
  if (!p) return;
  if (text[0] == 'G') {
    // Whole numbers this small are exact doubles, so == is reliable, and a number such as 92.1
    // matches no case.
    if (number == 0.0 || number == 1.0) move(read_move_words(p, end));
    else if (number == 92.0) set_position(p, end);
    else if (number == 28.0) home(p, end);
  } else if (number == 109.0) {
    planner_.stop();
    ++stops_;
  }
}

// Axes not named keep their position and a missing F keeps the last feed rate. position_ is
// replaced only at the end, since the distances and the box need the old one.
void PrintSummary::move(const MoveWords& words) {
  // F is in mm/min.
  if (words.has(MoveWords::feed_word)) feed_v_ = words.value[MoveWords::feed_word] / 60.0;
  Axes target = position_;
  for (std::size_t i = 0; i < 4; ++i)
    if (words.has(static_cast<int>(i))) target[i] = words.value[i];
  Axes delta_d;
  for (std::size_t i = 0; i < 4; ++i) delta_d[i] = target[i] - position_[i];
  planner_.add_move(delta_d, feed_v_);
  if (!moved_) {
    moved_ = true;
    figures_.start_z = target[2];
  }

  if (delta_d[3] > 0.0) {
    PrintFigures& f = figures_;
    for (std::size_t i = 0; i < 3; ++i) {
      double low = std::min(position_[i], target[i]);
      double high = std::max(position_[i], target[i]);
      // The first extruding move sets the box outright; a minimum with the initial zeros would
      // stretch it to the origin.
      f.box_min[i] = f.extrudes ? std::min(f.box_min[i], low) : low;
      f.box_max[i] = f.extrudes ? std::max(f.box_max[i], high) : high;
    }
    f.extrudes = true;
    // The maximum keeps a retraction from counting twice: E 10, back to 8, then 10 again stays at
    // 10.
    f.filament_mm = std::max(f.filament_mm, e_offset_ + target[3]);
    // Layers are laid from the bottom up: a level counts when material is
    // laid above every level before it.
    if (f.layers == 0 || target[2] > top_level_) {
      ++f.layers;
      top_level_ = target[2];
    }
  }
  position_ = target;
}

void PrintSummary::set_position(const char* p, const char* end) {
  for_each_word(p, end, [&](char letter, double value) {
    int axis = axis_of(letter);
    if (axis < 0) return;
    // Must come before position_ changes. With E at 10, "G92 E0" adds 10 to the offset, so a later
    // E5 totals 15.
    if (axis == 3) e_offset_ += position_[3] - value;
    position_[axis] = value;
  });
}

// The axes named, or all three, go to their end stops, which are zero.
void PrintSummary::home(const char* p, const char* end) {
  planner_.stop();
  ++stops_;
  bool named = false;
  for (; p < end && *p != ';'; ++p) {
    if (int axis = axis_of(*p); axis >= 0 && axis < 3) {
      position_[axis] = 0.0;
      named = true;
    }
  }
  // A bare G28 homes all three; "G28 X" leaves Y and Z alone.
  if (!named) position_[0] = position_[1] = position_[2] = 0.0;
}

PrintFigures PrintSummary::finish() {
  planner_.stop();
  PrintFigures f = figures_;
  f.seconds = planner_.seconds();
  // 1000 mm of 1.75 mm filament is about 2405 mm³, or 2.98 g at 1.24 g/cm³; dividing by 1000 turns
  // mm³ into cm³.
  double radius = filament_diameter_mm / 2.0;
  f.filament_mm3 = f.filament_mm * std::numbers::pi * radius * radius;
  f.filament_g = f.filament_mm3 / 1000.0 * filament_density_g_per_cm3;
  f.top_z = f.extrudes ? f.box_max[2] : 0.0;
  f.object_height = f.extrudes ? f.top_z - f.start_z : 0.0;
  return f;
}

}  // namespace summary
