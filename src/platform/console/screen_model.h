#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// A console screen buffer kept in memory: cells of one ISO-8859-1 byte and a
// 16-bit attribute, a cursor, and the attribute in force. The form writes
// into it exactly as it would into a console; a renderer shows it.
namespace platform {

// Foreground colours and grid-line bits of a cell attribute.
namespace cell_attribute {
constexpr std::uint16_t dark_yellow = 0x0006;
constexpr std::uint16_t light_grey = 0x0007;
constexpr std::uint16_t bright = 0x0008;  // the intense variant of the colour
constexpr std::uint16_t grid_top = 0x0400;
constexpr std::uint16_t grid_left = 0x0800;
constexpr std::uint16_t grid_right = 0x1000;
constexpr std::uint16_t grid_lines = grid_top | grid_left | grid_right;
}  // namespace cell_attribute

struct ScreenCell {
  unsigned char byte = ' ';
  std::uint16_t attribute = cell_attribute::light_grey;
  bool operator==(const ScreenCell&) const = default;
};

class ScreenModel {
 public:
  // Wide enough for the form and its frame, with a margin.
  static constexpr int default_columns = 120;
  static constexpr int default_rows = 25;

  explicit ScreenModel(int columns = default_columns, int rows = default_rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Every cell a space in light grey, the cursor at (0, 0). The attribute
  // in force stays as it was.
  void clear();

  void set_attribute(std::uint16_t attribute) { attribute_ = attribute; }
  std::uint16_t attribute() const { return attribute_; }

  // A position outside the buffer is refused and the cursor stays put.
  void set_cursor(int column, int row) {
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_) return;
    cursor_ = row * columns_ + column;
  }
  int cursor_column() const { return cursor_ % columns_; }
  int cursor_row() const { return cursor_ / columns_; }

  // Writes |count| bytes from the cursor on with the attribute in force;
  // the cursor follows, wrapping to the next row. Nothing is written past
  // the last cell.
  void write(const char* bytes, int count);
  // The same for a count known when compiling: the echo of every generated
  // line comes through here, and a fixed count makes it a few moves.
  template <int count>
  void write(const char* bytes) {
    if (static_cast<int>(bytes_.size()) - cursor_ < count) return write(bytes, count);
    std::memcpy(bytes_.data() + cursor_, bytes, count);
    std::fill_n(attributes_.data() + cursor_, count, attribute_);
    cursor_ += count;
    ++revision_;
  }
  void write(std::string_view bytes) {
    write(bytes.data(), static_cast<int>(bytes.size()));
  }

  ScreenCell cell(int column, int row) const {
    auto at = static_cast<std::size_t>(row * columns_ + column);
    return {bytes_[at], attributes_[at]};
  }
  // |length| bytes of |row| from |column| on, for inspection.
  std::string text(int column, int row, int length) const;

  // Grows with every change, so a renderer can tell when to repaint.
  std::uint64_t revision() const { return revision_; }

 private:
  int columns_;
  int rows_;
  int cursor_ = 0;  // row * columns + column; columns * rows once full
  std::uint16_t attribute_ = cell_attribute::light_grey;
  std::uint64_t revision_ = 0;
  // Bytes and attributes apart: a write is then a copy and a fill, cheap
  // enough for every line of a run.
  std::vector<unsigned char> bytes_;
  std::vector<std::uint16_t> attributes_;
};

// How the grid line of a cell meets those of its neighbours, for drawing it
// with line-drawing glyphs: a top line runs on into the next cell with a top
// line; a side line runs on into the next cell with a side line on the same
// side, and ends on a top line below it; a top line joins upwards a side
// line that ends on it.
namespace grid_join {
constexpr unsigned up = 1, down = 2, left = 4, right = 8;
}
unsigned grid_line_joins(const ScreenModel& screen, int column, int row);

}  // namespace platform
