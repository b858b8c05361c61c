#include "platform/reserved_device.h"

namespace platform {

std::optional<ReservedDevice> reserved_device(std::string_view path) {
  std::size_t separator = path.find_last_of("/\\");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  if (name.size() >= 2 && name[1] == ':' && separator == std::string_view::npos)
    name.remove_prefix(2);  // "C:NUL"
  // The device is what stands before the first point or colon; spaces
  // before either are dropped, as the system drops them.
  std::size_t end = name.find_first_of(".:");
  std::string_view stem = name.substr(0, end);
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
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
