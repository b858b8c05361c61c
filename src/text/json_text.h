#pragma once

#include <string>
#include <string_view>

// Strings inside the JSON the program writes for scripts, in one way for
// every object.
namespace text {

// |text| as a JSON string, quotes included, as nlohmann-json writes it
// (UTF-8 kept as it is); a byte that is not part of UTF-8 becomes U+FFFD.
// DEL and the C1 controls are escaped as well, which JSON allows: an object
// shown on a terminal cannot drive it.
std::string json_string(std::string_view text);

// The member |key| for a file name, "file":"...". A name is whatever bytes
// the system took: when they are not UTF-8, the string cannot hold them, so
// the member |key|_hex follows with every byte of the name in hexadecimal,
// "file_hex":"626164ff2e67", for a reader to find the very file.
std::string json_file_member(std::string_view key, std::string_view name);

}  // namespace text
