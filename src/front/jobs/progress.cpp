#include "front/jobs/progress.h"

#include <charconv>

#include "toolpath/generator.h"

namespace front {

namespace {

// 80 steps of 1.26 % cover a whole run: the bar then fills 80 cells, and
// its closing "|" stays clear of the percentage text.
constexpr double percent_per_bar_step = 1.26;

}  // namespace

bool progress_step(ProgressState& state, std::uint64_t line_count) {
  double threshold =
      static_cast<double>(toolpath::program_line_count / 100) * state.percentage;
  if (!(static_cast<double>(line_count) > threshold)) return false;
  ++state.bar_cells;
  state.percentage += percent_per_bar_step;
  return true;
}

int format_percentage(const ProgressState& state, char (&text)[8]) {
  // Two leading spaces and " %": at most "  100 %" within the 7 characters.
  int whole = static_cast<int>(state.percentage);
  if (whole < 0) whole = 0;
  if (whole > 999) whole = 999;
  char* p = text;
  *p++ = ' ';
  *p++ = ' ';
  p = std::to_chars(p, text + 4 + 1, whole).ptr;
  *p++ = ' ';
  *p++ = '%';
  *p = '\0';
  return static_cast<int>(p - text);
}

}  // namespace front
