/*
 * Classifies a command-line value by its spelling alone, without looking for the port or host it
 * names.
 */
#include "settings/target_names.h"

namespace settings {

namespace {

bool is_windows_port_name(std::string_view value) {
  // Three letters and at least one digit; this also keeps the indexing and substr(3) below in
  // range.
  if (value.size() < 4) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    char c = value[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != "COM"[i]) return false;
  }
  for (char c : value.substr(3))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool names_a_port(std::string_view value) {
  return value == automatic_port_word || value.find_first_of("/\\") != std::string_view::npos ||
         is_windows_port_name(value);
}

bool names_a_url(std::string_view value) { return value.find("://") != std::string_view::npos; }

}  // namespace settings
