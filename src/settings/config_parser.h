#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/config.h"

// The configuration file's format, plain text:
//
//   # comment
//   [printer atelier]
//   port = /dev/serial/by-id/usb-...
//   baud = 250000
//
//   [host bureau]
//   url = http://192.168.1.20
//   kind = octoprint
//   storage = usb
//   api-key-file = ~/.config/visor-gcode/bureau.key
//   cacert = /etc/ssl/certs/bureau.pem
//
// One "key = value" a line, blanks around either ignored, under a section
// that names a printer or a host. A printer needs its port, a host its URL.
// The file never holds a key, only a key file's path.
namespace settings {

// A configuration file is a few lines; a big one is a mistake.
inline constexpr std::size_t largest_config_bytes = 64 * 1024;

struct ConfigParse {
  std::optional<Config> config;  // none when refused: nothing half-read is used
  std::string error;  // French (ISO-8859-1): "<file>, ligne N: <what is wrong>"
};

// |text| is the file's bytes, |shown_file| the file as messages name it,
// |home| what "~/" stands for at the start of a path.
ConfigParse parse_config(std::string_view text, const std::string& shown_file,
                         const std::optional<std::string>& home);

}  // namespace settings
