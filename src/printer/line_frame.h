#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The firmware's framing of a numbered line: "N<n> <text>*<sum>", the sum
// being the XOR of every byte before '*', in decimal.
namespace printer {

unsigned line_checksum(std::string_view bytes);

// Writes the framed line into |out| (replacing what it held), without the
// line feed that ends it on the wire.
void frame_line(std::uint64_t number, std::string_view text, std::string& out);

// The longest framed form of |text_length| characters under numbers up to
// |largest_number|: the sum counted with its three digits.
std::size_t framed_length_at_most(std::uint64_t largest_number, std::size_t text_length);

}  // namespace printer
