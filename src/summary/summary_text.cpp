/*
 * Turns figures into text, for people and for the JSON. Every number starts in plain_decimal or
 * whole_number, which use std::to_chars and so ignore the locale; french_decimal then only swaps
 * the point for a comma. summary_lines puts the pieces together, and summary_text adds the line
 * feeds.
 */
#include "summary/summary_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/latin1_literal.h"

namespace summary {

std::string plain_decimal(double value, int decimals) {
  // Room for the largest double written out in full.
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // A text too long for the buffer gives "?" rather than a cut number.
  return ec == std::errc() ? std::string(buffer, end) : "?";
}

std::string whole_number(std::uint64_t value) {
  // The largest 64-bit value has 20 digits, so this cannot overflow.
  char buffer[24];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string french_decimal(double value, int decimals) {
  std::string text = plain_decimal(value, decimals);
  // With zero decimals there is no point to replace: 486.0 gives "486".
  if (std::string::size_type point = text.find('.'); point != std::string::npos)
    text[point] = ',';
  return text;
}

std::string french_duration(double seconds) {
  // Rounding comes before the split into hours, so 3599 s is 60 minutes and reads "1 h 0 min",
  // never "0 h 60 min". Negative durations count as zero before the unsigned cast.
  std::uint64_t minutes = static_cast<std::uint64_t>(std::llround(std::max(seconds, 0.0) / 60.0));
  if (minutes < 60) return whole_number(minutes) + " min";
  return whole_number(minutes / 60) + " h " + whole_number(minutes % 60) + " min";
}

std::vector<std::string> summary_lines(const PrintFigures& figures) {
  // The generator steps Z in single precision, so the object's height moves
  // by a few micrometres with the calibration: to a tenth it is one figure.
  return {
      "Durée estimée:     "_latin1 + french_duration(figures.seconds) + " (sans la chauffe)",
      "Filament:          " + french_decimal(figures.filament_mm / 1000.0, 2) + " m - " +
          french_decimal(figures.filament_g, 1) + " g de " + filament_name + " " +
          french_decimal(filament_diameter_mm, 2) + " mm - hauteur " +
          french_decimal(figures.object_height, 1) + " mm, " +
          whole_number(figures.layers) + " couches (la dernière à Z "_latin1 +
          french_decimal(figures.top_z, 2) + " mm)",
  };
}

std::string summary_text(const PrintFigures& figures) {
  std::string text;
  for (const std::string& line : summary_lines(figures)) text += line + "\n";
  return text;
}

}  // namespace summary
