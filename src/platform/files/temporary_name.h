#pragma once

#include <cstddef>
#include <string>

// The form of the temporary file beside the target, on every system:
// ".<target>.visor-gcode.<12 letters and digits>.tmp", a name nobody types.
namespace platform::temporary_name {

inline constexpr char program_part[] = "visor-gcode.";
inline constexpr std::size_t random_length = 12;
inline constexpr char suffix[] = ".tmp";
// What the random letters and the rest add to the target's name.
inline constexpr std::size_t added_length =
    2 + (sizeof program_part - 1) + random_length + (sizeof suffix - 1);

bool is_letter_or_digit(char c);
// |random_length| letters and digits, different in each call and each run.
std::string random_part();

}  // namespace platform::temporary_name
