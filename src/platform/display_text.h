#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's messages are ISO-8859-1; the names in them are the user's
// own bytes (UTF-8 on Windows, whatever the file system holds elsewhere).
// A name goes into a message marked, so that the output shows it as the user
// gave it instead of reading it as ISO-8859-1.
namespace platform {

// |name| marked for a message, its control characters already escaped
// ("\x1B"), so that neither a newline nor a terminal sequence in a name
// reaches the terminal.
std::string shown_name(std::string_view name);

// A marked message for a UTF-8 output: the text converted, the names kept,
// what is not valid UTF-8 in them or a control character escaped.
std::string display_as_utf8(std::string_view message);
// The same for an ISO-8859-1 output: names go out byte for byte, but for
// the control characters of the upper half.
std::string display_as_latin1(std::string_view message);

// The same for an ASCII output (the C locale): the letters of the upper
// half as their ASCII stand-ins, names as for UTF-8.
std::string display_as_ascii(std::string_view message);
// The ASCII stand-in of an ISO-8859-1 byte of the upper half, one column
// for one: the letter without its accent, a space for the no-break space and
// the degree sign, else '?'.
char ascii_for_latin1(unsigned char byte);

// The length of the valid UTF-8 sequence at the start of |text| (not empty)
// and its code point, or 0 when the first byte starts none.
std::size_t utf8_sequence(std::string_view text, char32_t& code_point);

}  // namespace platform
