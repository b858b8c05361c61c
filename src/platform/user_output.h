#pragma once

#include <initializer_list>
#include <string_view>

// Messages for the person at the terminal. The program's texts are
// ISO-8859-1, with names in them marked by shown_name; they are shown in the
// terminal's own character set.
namespace platform {

// False when the text could not be written whole (a closed pipe, a full
// device, a terminal gone).
[[nodiscard]] bool write_error_text(std::string_view latin1);
[[nodiscard]] bool write_output_text(std::string_view latin1);
// The same for when memory has run out: the pieces of one short message
// (ISO-8859-1, no names in it, 255 bytes at most), written without
// allocating.
[[nodiscard]] bool write_error_text_without_allocating(
    std::initializer_list<std::string_view> latin1) noexcept;
// UTF-8 for programs (JSON), written as it is; a console shows it as text.
[[nodiscard]] bool write_output_bytes(std::string_view utf8);
bool error_stream_is_terminal();
bool output_stream_is_terminal();
// The width of the terminal of standard error, or 0 when not known.
int error_stream_columns();

}  // namespace platform
