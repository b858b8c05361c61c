#include "front/form/frame.h"

namespace front {

namespace {

void space_at(platform::ScreenModel& screen, int column, int row) {
  screen.set_cursor(column, row);
  screen.write(" ", 1);
}

}  // namespace

void draw_frame(platform::ScreenModel& screen, std::int16_t top_row) {
  const int top = top_row;
  const int bottom = top + frame_inner_rows;  // carries the bottom line on its top edge

  screen.set_attribute(frame_attribute::top_left);
  space_at(screen, frame_left_column, top);

  screen.set_attribute(frame_attribute::top);
  for (int column = frame_left_column + 1; column < frame_right_column; ++column)
    space_at(screen, column, top);

  // The last write of the top edge left the cursor on the corner.
  screen.set_attribute(frame_attribute::top_right);
  screen.write(" ", 1);

  screen.set_attribute(frame_attribute::right);
  for (int row = top + 1; row < bottom; ++row)
    space_at(screen, frame_right_column, row);

  screen.set_attribute(frame_attribute::top);
  for (int column = frame_right_column; column >= frame_left_column; --column)
    space_at(screen, column, bottom);

  screen.set_attribute(frame_attribute::left);
  for (int row = bottom - 1; row > top; --row)
    space_at(screen, frame_left_column, row);
}

}  // namespace front
