#pragma once

#include <cstdint>

#include "platform/screen_model.h"

namespace front {

// Attributes of the frame's cells: light grey with the grid lines of the
// cell's edges that the outline runs along.
namespace frame_attribute {
constexpr std::uint16_t top_left = 0x0C07;
constexpr std::uint16_t top = 0x0407;
constexpr std::uint16_t top_right = 0x1407;
constexpr std::uint16_t right = 0x1007;
constexpr std::uint16_t left = 0x0807;
}  // namespace frame_attribute

constexpr int frame_left_column = 1;
constexpr int frame_right_column = 118;
constexpr int frame_inner_rows = 12;  // rows top to top + 11; the bottom line tops the next
constexpr int frame_cell_count = 258;

// Draws the outline around rows |top_row| to |top_row| + 11 as grid lines
// on space cells, clockwise from the top-left corner. Leaves the attribute
// of the left edge in force.
void draw_frame(platform::ScreenModel& screen, std::int16_t top_row);

}  // namespace front
