#pragma once

#include <cstring>
#include <string_view>

namespace toolpath {

// The three values exactly as the user typed them. Each field holds at most
// nine characters followed by zero bytes; the generator prints the
// temperature and speed texts verbatim, so they are kept as text.
struct EnteredValues {
  char calibration[10] = {};
  char temperature[10] = {};
  char speed[10] = {};
};

// Copies at most nine characters of |text| into |field| and zero-fills the rest.
inline void set_field_text(char (&field)[10], std::string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), text.size() < 9 ? text.size() : 9);
}

inline std::string_view field_text(const char (&field)[10]) {
  return std::string_view(field, std::strlen(field));
}

}  // namespace toolpath
