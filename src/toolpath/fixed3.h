#pragma once

// Numbers in G-code lines: the value widened to double, rounded exactly to
// three decimals with ties to the even digit, and a negative value that
// rounds to zero keeps its sign ("-0.000"). Never depends on the locale.
namespace toolpath {

// Longest text this writes: sign, up to 39 integer digits, point, 3 digits.
constexpr int fixed3_max_length = 44;

// Writes the text at |out| and returns the end; no terminator.
char* write_fixed3(char* out, float value);

}  // namespace toolpath
