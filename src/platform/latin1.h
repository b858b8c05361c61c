#pragma once

#include <string>
#include <string_view>

namespace platform {

// ISO-8859-1 is the first 256 code points of Unicode, so every byte maps to
// one code point: one UTF-8 byte below 0x80, two from there on.
std::string latin1_to_utf8(std::string_view latin1);

}  // namespace platform
