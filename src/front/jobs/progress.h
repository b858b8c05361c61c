#pragma once

#include <cstdint>


namespace front {

// The bar counts its cells from 0; each view puts them where it draws.
struct ProgressState {
  std::int32_t bar_cells = 0;
  double percentage = 0.0;
};

// Advances the bar by at most one character for line |line_count|. Returns
// true when it advanced: a "=" then belongs in cell bar_cells - 1.
bool progress_step(ProgressState& state, std::uint64_t line_count);

// "  %d %%" of the truncated percentage into |text| (8 bytes); returns its length.
int format_percentage(const ProgressState& state, char (&text)[8]);

}  // namespace front
