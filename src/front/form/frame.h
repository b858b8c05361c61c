#pragma once

#include <cstdint>

#include "front/form/form_layout.h"
#include "platform/console/screen_model.h"

namespace front {

// Attributes of the frame's cells: light grey with the grid lines of the
// cell's edges that the outline runs along.
namespace frame_attribute {
namespace cell = platform::cell_attribute;
constexpr std::uint16_t top = cell::grid_top | cell::light_grey;
constexpr std::uint16_t top_left = cell::grid_top | cell::grid_left | cell::light_grey;
constexpr std::uint16_t top_right = cell::grid_top | cell::grid_right | cell::light_grey;
constexpr std::uint16_t right = cell::grid_right | cell::light_grey;
constexpr std::uint16_t left = cell::grid_left | cell::light_grey;
}  // namespace frame_attribute

// Draws the outline around rows |top_row| to |top_row| + 11 as grid lines
// on space cells, clockwise from the top-left corner. Leaves the attribute
// of the left edge in force.
void draw_frame(platform::ScreenModel& screen, std::int16_t top_row);

}  // namespace front
