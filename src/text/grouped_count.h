#pragma once

#include <cstdint>
#include <string>

namespace text {

// |count| as French writes a large number: groups of three digits parted by
// a no-break space (ISO-8859-1 0xA0), "4 116 329"; under 10 000 the digits
// stay together, "9999". Never through the locale.
std::string grouped_count(std::uint64_t count);

}  // namespace text
