#include "summary/print_summary.h"

#include <algorithm>
#include <charconv>
#include <numbers>

namespace summary {

namespace {

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Reads a number such as "-70.000" at |p| into |value| and returns where it
// ends, or nullptr when there is none. Up to 15 digits the digits are an
// exact integer and one division rounds it correctly, the same result as
// std::from_chars, which takes every other form.
const char* read_number(const char* p, const char* end, double& value) {
  const char* start = p;
  bool negative = p < end && *p == '-';
  if (negative || (p < end && *p == '+')) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = 0;
  bool point = false;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
      ++count;
      if (point) ++decimals;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (count == 0) return nullptr;
  if (count <= 15 && (p == end || (*p != 'e' && *p != 'E'))) {
    value = static_cast<double>(digits) / powers_of_ten[decimals];
    if (negative) value = -value;
    return p;
  }
  if (*start == '+') ++start;
  auto [ptr, ec] = std::from_chars(start, end, value);
  return ec == std::errc() ? ptr : nullptr;
}

int axis_of(char letter) {
  switch (letter) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'E': return 3;
    default: return -1;
  }
}

// Calls |each(letter, value)| for every word "L<number>" after the command.
template <typename Each>
void for_each_word(const char* p, const char* end, Each each) {
  while (p < end) {
    char letter = *p++;
    if (letter == ';') return;
    if (letter < 'A' || letter > 'Z') continue;
    double value;
    const char* after = read_number(p, end, value);
    if (!after) continue;
    each(letter, value);
    p = after;
  }
}

}  // namespace

PrintSummary::PrintSummary(const MotionLimits& limits) : planner_(limits) {}

void PrintSummary::add_line(const char* text, std::size_t length) {
  ++figures_.lines;
  figures_.bytes += length;
  const char* end = text + length;
  while (end > text && (end[-1] == '\n' || end[-1] == '\r')) --end;
  if (end - text < 2 || (text[0] != 'G' && text[0] != 'M')) return;
  double number;
  const char* p = read_number(text + 1, end, number);
  if (!p) return;
  if (text[0] == 'G') {
    if (number == 0.0 || number == 1.0) move(p, end);
    else if (number == 92.0) set_position(p, end);
    else if (number == 28.0) home(p, end);
  } else if (number == 109.0) {
    planner_.stop();
  }
}

void PrintSummary::move(const char* p, const char* end) {
  Axes target = position_;
  for_each_word(p, end, [&](char letter, double value) {
    if (letter == 'F') feed_ = value / 60.0;
    else if (int axis = axis_of(letter); axis >= 0) target[axis] = value;
  });
  Axes delta;
  for (std::size_t i = 0; i < 4; ++i) delta[i] = target[i] - position_[i];
  planner_.add_move(delta, feed_);

  if (delta[3] > 0.0) {
    PrintFigures& f = figures_;
    for (std::size_t i = 0; i < 3; ++i) {
      double low = std::min(position_[i], target[i]);
      double high = std::max(position_[i], target[i]);
      f.box_min[i] = f.extrudes ? std::min(f.box_min[i], low) : low;
      f.box_max[i] = f.extrudes ? std::max(f.box_max[i], high) : high;
    }
    f.extrudes = true;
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
    if (axis == 3) e_offset_ += position_[3] - value;
    position_[axis] = value;
  });
}

// The axes named, or all three, go to their end stops, which are zero.
void PrintSummary::home(const char* p, const char* end) {
  planner_.stop();
  bool named = false;
  for (; p < end && *p != ';'; ++p) {
    if (int axis = axis_of(*p); axis >= 0 && axis < 3) {
      position_[axis] = 0.0;
      named = true;
    }
  }
  if (!named) position_[0] = position_[1] = position_[2] = 0.0;
}

PrintFigures PrintSummary::finish() {
  planner_.stop();
  PrintFigures f = figures_;
  f.seconds = planner_.seconds();
  double radius = filament_diameter_mm / 2.0;
  f.filament_mm3 = f.filament_mm * std::numbers::pi * radius * radius;
  f.filament_g = f.filament_mm3 / 1000.0 * filament_density_g_per_cm3;
  f.top_z = f.extrudes ? f.box_max[2] : 0.0;
  return f;
}

}  // namespace summary
