#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "text/latin1_literal.h"

namespace upload {

// The environment variable that may hold the key.
constexpr char api_key_variable[] = "VISOR_API_KEY";

// The API key never comes from the command line, where every user of the
// machine sees it; it is never shown, logged or put in any message.
struct ApiKeyReading {
  std::string key;    // empty: none given (a host may trust the address)
  std::string error;  // French (ISO-8859-1), never with the key in it
};

// From |key_file| when one is named (on Linux refused when its group or
// others may read it), else from the environment.
ApiKeyReading read_api_key(const std::optional<std::string>& key_file);

// A key is a few dozen bytes; a big file here is a mistake.
inline constexpr std::size_t largest_key_file = 4096;
inline constexpr const char* key_file_too_large = "trop gros pour une clé d'API"_latin1;

// The key file's bytes; false with the reason (the system's, or French).
// Refused when it is not a regular file, and on Linux when the group or
// others may read it.
bool read_key_file(const std::string& path, std::string& bytes, std::string& error);

// The bytes of a key as given, a byte order mark before it and its last
// line end dropped; false when what
// is left is empty or holds a control character (it would end a header).
bool clean_api_key(std::string& key);

}  // namespace upload
