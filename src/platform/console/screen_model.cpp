/*
 * Keeps the screen as two flat row-major arrays sharing one index, cursor_, so a write that passes
 * a row's end simply lands in the next row. Changing the contents raises revision_; moving the
 * cursor or setting the attribute does not. grid_line_joins only reads cells, through grid_bits,
 * and works out which neighbours a cell's lines meet.
 */
#include "platform/console/screen_model.h"

#include <algorithm>

namespace platform {

ScreenModel::ScreenModel(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      bytes_(static_cast<std::size_t>(columns_ * rows_), ' '),
      attributes_(bytes_.size(), cell_attribute::light_grey) {}

void ScreenModel::clear() {
  std::fill(bytes_.begin(), bytes_.end(), ' ');
  std::fill(attributes_.begin(), attributes_.end(), cell_attribute::light_grey);
  cursor_ = 0;
  ++revision_;
}

void ScreenModel::write(const char* bytes, int count) {
  int room = static_cast<int>(bytes_.size()) - cursor_;
  // A full screen leaves room 0. On 4 by 2 cells with the cursor at 2, a count of 8 writes 6.
  int n = std::clamp(count, 0, room);
  std::copy_n(bytes, n, bytes_.data() + cursor_);
  std::fill_n(attributes_.data() + cursor_, n, attribute_);
  cursor_ += n;
  ++revision_;
}

std::string ScreenModel::text(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c < columns_; ++c)
    out += static_cast<char>(cell(c, row).byte);
  return out;
}

namespace {

std::uint16_t grid_bits(const ScreenModel& screen, int column, int row) {
  // No lines outside the buffer, so edge cells need no special case.
  if (column < 0 || column >= screen.columns() || row < 0 || row >= screen.rows())
    return 0;
  return screen.cell(column, row).attribute & cell_attribute::grid_lines;
}

}  // namespace

unsigned grid_line_joins(const ScreenModel& screen, int column, int row) {
  using namespace cell_attribute;
  constexpr std::uint16_t sides = grid_left | grid_right;
  const std::uint16_t here = grid_bits(screen, column, row);
  const std::uint16_t above = grid_bits(screen, column, row - 1);
  const std::uint16_t below = grid_bits(screen, column, row + 1);
  unsigned joins = 0;
  if (here & grid_top) {
    if (grid_bits(screen, column - 1, row) & grid_top) joins |= grid_join::left;
    if (grid_bits(screen, column + 1, row) & grid_top) joins |= grid_join::right;
    if (above & sides) joins |= grid_join::up;
  }
  if (here & sides) {
    // The same side is needed: a left line under a right line does not join.
    if (here & above & sides) joins |= grid_join::up;
    if ((here & below & sides) || (below & grid_top)) joins |= grid_join::down;
  }
  return joins;
}

}  // namespace platform
