#pragma once

#include <cstdint>
#include <string_view>

// Reading the typed texts as numbers, the same in every locale.
namespace toolpath {

// The longest leading decimal number of |text| (an optional "-", digits with
// at most one point); 0 when the text does not start with one.
double leading_decimal(std::string_view text);

// The leading digits of |text| as an integer kept modulo 2^16; 0 without digits.
std::uint16_t leading_integer_u16(std::string_view text);

}  // namespace toolpath
