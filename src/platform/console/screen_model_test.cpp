/*
 * Checks ScreenModel on tiny buffers, where wrapping and clipping can be counted by hand. Each
 * test builds its own screen, so none depends on another's cursor or attribute. Results are read
 * back through the public getters.
 */
#include "platform/console/screen_model.h"

#include "text/latin1_literal.h"

#include <gtest/gtest.h>

namespace {

using platform::ScreenModel;

TEST(ScreenModel, WritesAtTheCursorWithTheAttributeInForce) {
  ScreenModel screen(10, 3);
  screen.set_cursor(2, 1);
  screen.set_attribute(6);
  screen.write("abc", 2);
  EXPECT_EQ(screen.text(0, 1, 10), "  ab      ");
  EXPECT_EQ(screen.cell(2, 1).attribute, 6);
  EXPECT_EQ(screen.cell(4, 1).attribute, 7);
  EXPECT_EQ(screen.cursor_column(), 4);
}

TEST(ScreenModel, KeepsLatin1BytesAsTheyAre) {
  ScreenModel screen(10, 1);
  // One byte a character puts the first é at column 2.
  screen.write("créé"_latin1);
  EXPECT_EQ(screen.cell(2, 0).byte, 0xE9);
  EXPECT_EQ(screen.text(0, 0, 4), "créé"_latin1);
}

TEST(ScreenModel, WrapsAtTheRowEndAndStopsAtTheLastCell) {
  ScreenModel screen(4, 2);
  screen.set_cursor(2, 0);
  screen.write("abcdefgh");
  EXPECT_EQ(screen.text(0, 0, 4), "  ab");
  EXPECT_EQ(screen.text(0, 1, 4), "cdef");
}

TEST(ScreenModel, FixedCountWritesLikeAnyOther) {
  ScreenModel screen(4, 2);
  screen.set_attribute(6);
  screen.set_cursor(3, 0);
  screen.write<3>("abc");
  EXPECT_EQ(screen.text(0, 0, 4) + screen.text(0, 1, 4), "   abc  ");
  EXPECT_EQ(screen.cell(1, 1).attribute, 6);
  screen.set_cursor(2, 1);
  // The cursor is at cell 6 of 8, so two bytes fit and the template hands over to the clamping
  // write.
  screen.write<3>("xyz");  // past the last cell: clipped
  EXPECT_EQ(screen.text(0, 1, 4), "bcxy");
}

TEST(ScreenModel, RefusesACursorOutsideTheBuffer) {
  ScreenModel screen(4, 2);
  screen.set_cursor(1, 1);
  // Column 4 of row 0 would be index 4, a real cell, so each coordinate needs its own check.
  screen.set_cursor(4, 0);
  screen.set_cursor(0, -1);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 1);
}

TEST(ScreenModel, ClearBlanksEveryCellAndHomesTheCursor) {
  ScreenModel screen(4, 2);
  // Grid bits on top of colour 7 show that clear does not fill with the attribute in force.
  screen.set_attribute(0x0C07);
  screen.set_cursor(1, 1);
  screen.write("xy");
  auto before = screen.revision();
  screen.clear();
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(screen.cell(column, row), (platform::ScreenCell{' ', 7}));
  EXPECT_EQ(screen.cursor_column(), 0);
  EXPECT_EQ(screen.cursor_row(), 0);
  EXPECT_GT(screen.revision(), before);
}

}  // namespace
