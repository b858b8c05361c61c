#pragma once

#include <string_view>

// How a value of --print or --send tells a port or an address from the
// name of a configured entry. Today's command lines stay as they were: every
// port and URL they could name still reads as one.
namespace settings {

// --print's word that takes the only port found.
constexpr char automatic_port_word[] = "auto";

// auto, a path (it holds / or \), or a Windows port's name (COM3, any
// case); anything else is a printer's name.
bool names_a_port(std::string_view value);

// It holds "://"; anything else is a host's name.
bool names_a_url(std::string_view value);

}  // namespace settings
