#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace front {

// |latin1| (one byte a column) in at most |rows| rows of |width| columns,
// broken at a space in the second half of the row, else inside a word;
// what is left past the last row ends in "...".
std::vector<std::string> wrap_rows(std::string_view latin1, int width, int rows);

}  // namespace front
