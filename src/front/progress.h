#pragma once

#include <cstdint>

namespace front {

// Lines the generator sends before its end marker, for any entered values.
constexpr std::uint64_t expected_line_count = 4116329;

// The bar starts right after the "|" at column 22 of the progress row.
constexpr int progress_bar_first_column = 23;
constexpr int progress_text_column = 106;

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
