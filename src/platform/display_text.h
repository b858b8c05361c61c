#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's messages are ISO-8859-1; whatever comes from outside in
// them (a file name, a host's answer or path, a printer's reply) is taken
// as UTF-8. Such text goes into a message marked, and reaches a terminal
// only through this filter: control characters (C0, DEL, C1) and what is
// not UTF-8 shown escaped, the rest in the output's own character set.
namespace platform {

// |name| marked for a message, its control characters already escaped
// ("\x1B"), so that neither a newline nor a terminal sequence in a name
// reaches the terminal.
std::string shown_name(std::string_view name);

// A marked message for a UTF-8 output: the text converted, the names kept,
// what is not valid UTF-8 in them or a control character escaped.
std::string display_as_utf8(std::string_view message);
// The same for an ISO-8859-1 output (the form's cells too): names are read
// as UTF-8 and go out in ISO-8859-1, what has no letter there escaped.
std::string display_as_latin1(std::string_view message);

// The same for an ASCII output (the C locale): the letters of the upper
// half as their ASCII stand-ins; in names, what is not ASCII escaped
// ("\u00E8"), as a name keeps its every letter.
std::string display_as_ascii(std::string_view message);
// The ASCII stand-in of an ISO-8859-1 byte of the upper half, one column
// for one: the letter without its accent, a space for the no-break space and
// the degree sign, else '?'.
char ascii_for_latin1(unsigned char byte);

// The length of the valid UTF-8 sequence at the start of |text| (not empty)
// and its code point, or 0 when the first byte starts none.
std::size_t utf8_sequence(std::string_view text, char32_t& code_point);

}  // namespace platform
