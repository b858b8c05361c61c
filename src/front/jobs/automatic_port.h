#pragma once

#include <string>
#include <vector>

#include "platform/serial/serial_port.h"
#include "settings/config.h"

namespace front {

// The ports as --ports lists them: one a line, a link with the device it
// names, then the printers of |config| that name it ("  (atelier)").
std::string ports_listing(const std::vector<platform::FoundSerialPort>& found,
                          const settings::Config& config);

// --print auto: the only printer found. A link and the device it names are
// one port (the link is taken: it stays the same across replugging). None or
// several: false, with the list in |error|.
bool choose_automatic_port(const std::vector<platform::FoundSerialPort>& found,
                           std::string& chosen, std::string& error);

}  // namespace front
