/*
 * Tells from the text of a path whether Windows would take it for a device, without asking the
 * system. Ports in the device space are matched first, against the whole path. Otherwise the last
 * component is cut to its stem, put in upper case and compared with the fixed names.
 */
#include "platform/files/reserved_device.h"

namespace platform {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == '\\' || c == '/'; }

// \\.\COM12: the ports past COM9 are named only in the device space.
bool is_numbered_port(std::string_view path) {
  // Eight characters are the four of the prefix, COM and one digit, so the indexes used here and
  // below stay in range.
  if (path.size() < 8 || !is_separator(path[0]) || !is_separator(path[1]) ||
      (path[2] != '.' && path[2] != '?') || !is_separator(path[3]))
    return false;
  std::string_view rest = path.substr(4);
  if ((rest[0] != 'C' && rest[0] != 'c') || (rest[1] != 'O' && rest[1] != 'o') ||
      (rest[2] != 'M' && rest[2] != 'm'))
    return false;
  rest.remove_prefix(3);
  for (char c : rest)
    if (!is_digit(c)) return false;
  return !rest.empty();
}

}  // namespace

std::optional<ReservedDevice> reserved_device(std::string_view path) {
  if (is_numbered_port(path)) {
    // Index 7 is just past the prefix and COM: \\.\com12 leaves 12, which gives COM12.
    std::string name = "COM" + std::string(path.substr(7));
    return ReservedDevice{name, true};
  }
  std::size_t separator = path.find_last_of("/\\");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (name.size() >= 2 && name[1] == ':' && separator == std::string_view::npos)
    name.remove_prefix(2);  // "C:NUL"
  // The device is what stands before the first point or colon; spaces
  // before either are dropped, as the system drops them.
  std::size_t end = name.find_first_of(".:");
  std::string_view stem = name.substr(0, end);
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  // The names below have three or four characters, so a plain COM10, with five, is a file.
  if (stem.size() != 3 && stem.size() != 4) return std::nullopt;
  std::string upper;
  for (char c : stem) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (upper == "CON" || upper == "PRN" || upper == "NUL") return ReservedDevice{upper, false};
  if (upper == "AUX") return ReservedDevice{upper, true};
  if (upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9') {
    std::string_view kind = std::string_view(upper).substr(0, 3);
    if (kind == "COM") return ReservedDevice{upper, true};
    if (kind == "LPT") return ReservedDevice{upper, false};
  }
  return std::nullopt;
}

}  // namespace platform
