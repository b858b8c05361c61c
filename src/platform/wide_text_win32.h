#pragma once

#include <string>
#include <string_view>

// Windows speaks UTF-16; everything above the platform layer speaks UTF-8.
namespace platform {

std::wstring wide_from_utf8(std::string_view utf8);
std::string utf8_from_wide(std::wstring_view wide);

}  // namespace platform
