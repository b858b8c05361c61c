#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial/serial_port.h"
#include "settings/config.h"

// The named entries, as --print NAME, --send NAME and --ports use them.
namespace settings {

const PrinterEntry* find_printer(const Config& config, std::string_view name);
const HostEntry* find_host(const Config& config, std::string_view name);

// --print VALUE: a port is taken as it is (no baud then); any other value
// names a configured printer, whose port and baud come with it. An unknown
// name is refused, naming the file.
struct PrinterChoice {
  std::string port;
  std::optional<int> baud;
  const PrinterEntry* entry = nullptr;  // none for a port given as it is
  std::string error;  // French (ISO-8859-1), starting "--print: "
};
PrinterChoice choose_printer(const Config& config, std::string_view value);

// --send VALUE: a URL is the command line's to read (entry none, no error);
// any other value names a configured host, refused when unknown.
struct HostChoice {
  bool is_url = false;
  const HostEntry* entry = nullptr;
  std::string error;  // French (ISO-8859-1), starting "--send: "
};
HostChoice choose_host(const Config& config, std::string_view value);

// The configured printers whose port is |port|, by its path or the device
// it names, in the file's order: what --ports shows beside it.
std::vector<std::string> printers_at_port(const Config& config,
                                          const platform::FoundSerialPort& port);

}  // namespace settings
