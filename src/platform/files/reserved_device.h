#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A name that Windows takes for a device wherever it stands in a path, with
// or without an extension ("nul.txt", "C:\\dir\\COM1.g"). Only Windows
// reads names so; the rule is plain text, so it is tested everywhere.
struct ReservedDevice {
  std::string name;  // upper case, without the extension: "NUL", "COM1"
  bool serial = false;  // COM1-COM9 and AUX, which is COM1 by another name
};

// |path| is UTF-8; only its last component counts.
std::optional<ReservedDevice> reserved_device(std::string_view path);

}  // namespace platform
