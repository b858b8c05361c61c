/*
 * Cuts a text into rows by taking one row at a time off its front, until the text is used up or
 * the last row has to be shortened.
 */
#include "front/form/row_wrap.h"

namespace front {

std::vector<std::string> wrap_rows(std::string_view latin1, int width, int rows) {
  std::vector<std::string> out;
  // The shortened row gives three columns to "...", so a narrower width has no room for text.
  if (width <= 3 || rows <= 0) return out;
  const auto columns = static_cast<std::size_t>(width);
  while (!latin1.empty() && static_cast<int>(out.size()) < rows) {
    if (latin1.size() <= columns) {
      out.emplace_back(latin1);
      return out;
    }
    if (static_cast<int>(out.size()) == rows - 1) {
      out.push_back(std::string(latin1.substr(0, columns - 3)) + "...");
      return out;
    }
    // A break in the row's second half; a longer word is cut.
    std::size_t space = latin1.rfind(' ', columns);
    // With width 10, a space at index 5 to 10 is taken; index 10 lets a word fill the row exactly.
    std::size_t end = space != std::string_view::npos && space >= columns / 2 ? space : columns;
    std::string_view row = latin1.substr(0, end);
    while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
    out.emplace_back(row);
    latin1.remove_prefix(end);
    while (!latin1.empty() && latin1.front() == ' ') latin1.remove_prefix(1);
  }
  return out;
}

}  // namespace front
