/*
 * Draws the frame on a screen model and checks it at two levels: which cells change and with which
 * grid attributes, then which line glyphs those attributes join into. The expected values are
 * worked out from the top row alone, so the same helper serves for different positions.
 */
#include "front/form/frame.h"

#include <map>
#include <utility>

#include <gtest/gtest.h>

namespace {

using platform::ScreenModel;

// Cells whose byte or attribute differ from a cleared screen.
std::map<std::pair<int, int>, platform::ScreenCell> drawn_cells(const ScreenModel& screen) {
  std::map<std::pair<int, int>, platform::ScreenCell> cells;
  for (int row = 0; row < screen.rows(); ++row)
    for (int column = 0; column < screen.columns(); ++column)
      if (!(screen.cell(column, row) == platform::ScreenCell{}))
        cells[{column, row}] = screen.cell(column, row);
  return cells;
}

// The bottom line is the top edge of the row under the box, row top + 12, so its corners carry the
// plain top attribute and no side line. The parameter hides the attribute of the same name, which
// is why that one is written in full.
std::uint16_t expected_attribute(int column, int row, int top) {
  using namespace front::frame_attribute;
  if (row == top) return column == 1 ? top_left : column == 118 ? top_right : front::frame_attribute::top;
  if (row == top + 12) return front::frame_attribute::top;
  return column == 118 ? right : left;
}

TEST(Frame, DrawsTheOutlineCellsWithTheirGridAttributes) {
  ScreenModel screen;
  screen.clear();
  front::draw_frame(screen, 9);
  auto cells = drawn_cells(screen);
  // Two rows of 118 cells and two sides of 11: 236 + 22 = 258. A cell drawn twice still counts
  // once, and a gap makes the count fall short.
  ASSERT_EQ(cells.size(), 258u);
  for (const auto& [position, cell] : cells) {
    auto [column, row] = position;
    SCOPED_TRACE(testing::Message() << column << "," << row);
    EXPECT_EQ(cell.byte, ' ');
    EXPECT_TRUE(row == 9 || row == 21 || column == 1 || column == 118);
    EXPECT_TRUE(row >= 9 && row <= 21 && column >= 1 && column <= 118);
    EXPECT_EQ(cell.attribute, expected_attribute(column, row, 9));
  }
  EXPECT_EQ(screen.attribute(), front::frame_attribute::left);
}

TEST(Frame, FollowsItsTopRow) {
  ScreenModel screen(120, 30);
  front::draw_frame(screen, 3);
  auto cells = drawn_cells(screen);
  ASSERT_EQ(cells.size(), 258u);
  for (const auto& [position, cell] : cells)
    EXPECT_EQ(cell.attribute, expected_attribute(position.first, position.second, 3));
}

TEST(Frame, ShowsAsAClosedRectangleInLineGlyphs) {
  using namespace platform::grid_join;
  ScreenModel screen;
  front::draw_frame(screen, 9);
  struct Case {
    int column, row;
    unsigned joins;
  };
  // The cell at (1, 21) has only a top grid line of its own, yet must show a corner joining right
  // and up: the upward arm comes from the left edge of the cell above it.
  const Case cases[] = {
      {1, 9, right | down},    {60, 9, left | right},   {118, 9, left | down},
      {118, 15, up | down},    {118, 20, up | down},    {118, 21, left | up},
      {60, 21, left | right},  {1, 21, right | up},     {1, 10, up | down},
      {0, 9, 0},               {60, 10, 0},             {119, 21, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::grid_line_joins(screen, c.column, c.row), c.joins)
        << c.column << "," << c.row;
}

}  // namespace
