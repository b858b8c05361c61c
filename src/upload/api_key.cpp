/*
 * Gets the API key from a named file or the environment and cleans it. Failures come back as text
 * in the reading's error, with the key emptied first.
 */
#include "upload/api_key.h"

#include <cstdlib>

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace upload {

bool clean_api_key(std::string& key) {
  // Some editors begin a UTF-8 file with a byte order mark; it is no part
  // of the key.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  // Has to go before the checks below: its bytes are no control characters and would pass as part
  // of the key.
  if (key.starts_with(byte_order_mark)) key.erase(0, byte_order_mark.size());
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' ' ||
                          key.back() == '\t'))
    key.pop_back();
  if (key.empty()) return false;
  // A line break inside the key fails here. The cast keeps bytes from 0x80 up from counting as
  // negative, and so as control characters.
  for (char c : key)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

ApiKeyReading read_api_key(const std::optional<std::string>& key_file) {
  ApiKeyReading reading;
  // A named file settles it: when it fails, the environment is not tried.
  if (key_file) {
    std::string error;
    if (!read_key_file(*key_file, reading.key, error)) {
      reading.key.clear();
      reading.error = "--api-key-file " + platform::shown_name(*key_file) + ": " + error;
      return reading;
    }
    if (!clean_api_key(reading.key)) {
      reading.key.clear();
      reading.error = "--api-key-file " + platform::shown_name(*key_file) +
                      ": la clé doit tenir sur une ligne, sans caractère de contrôle, et ne "
                      "pas être vide"_latin1;
    }
    return reading;
  }
  // An empty variable counts as unset and gives no error.
  if (const char* value = std::getenv(api_key_variable); value && *value) {
    reading.key = value;
    if (!clean_api_key(reading.key)) {
      reading.key.clear();
      reading.error = std::string(api_key_variable) +
                      ": la clé doit tenir sur une ligne, sans caractère de contrôle"_latin1;
    }
  }
  return reading;
}

}  // namespace upload
