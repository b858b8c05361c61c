#pragma once

#include <cstdint>

#include "front/form_layout.h"

namespace front {



struct ProgressState {
  std::int32_t bar_column = progress_bar_first_column;
  double percentage = 0.0;
};

// Advances the bar by at most one character for line |line_count|. Returns
// true when it advanced: a "=" then belongs at the old bar column, which is
// bar_column - 1 afterwards.
bool progress_step(ProgressState& state, std::uint64_t line_count);

// "  %d %%" of the truncated percentage into |text| (8 bytes); returns its length.
int format_percentage(const ProgressState& state, char (&text)[8]);

}  // namespace front
