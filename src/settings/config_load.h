#pragma once

#include <optional>
#include <string>

#include "settings/config.h"
#include "settings/config_location.h"

namespace settings {

struct ConfigLoad {
  std::optional<Config> config;  // none when refused
  std::string error;             // French (ISO-8859-1), naming the file
};

// The file at |place|, its rights checked before a line is read; a missing
// file is an empty configuration. |home| is what "~/" stands for.
ConfigLoad load_config_file(const ConfigPlace& place, const std::optional<std::string>& home);

// This system's file. Where no place is known (no HOME), the configuration
// is empty.
ConfigLoad load_config();

}  // namespace settings
