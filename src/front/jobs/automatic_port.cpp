/*
 * Turns the serial ports found into a text for the user or into one chosen path. The choice first
 * drops the ports that another entry links to, then succeeds only if a single one is left; with
 * several, the refusal carries the same listing.
 */
#include "front/jobs/automatic_port.h"

#include <algorithm>

#include "platform/display_text.h"
#include "settings/config_lookup.h"
#include "text/latin1_literal.h"

namespace front {

std::string ports_listing(const std::vector<platform::FoundSerialPort>& found,
                          const settings::Config& config) {
  std::string text;
  for (const platform::FoundSerialPort& port : found) {
    text += platform::shown_name(port.path);
    if (!port.device.empty()) text += " -> " + platform::shown_name(port.device);
    std::vector<std::string> names = settings::printers_at_port(config, port);
    // The first name opens the bracket and the next ones follow a comma, as in "  (atelier,
    // garage)"; with no name there is no bracket at all.
    for (std::size_t i = 0; i < names.size(); ++i)
      text += (i == 0 ? "  (" : ", ") + platform::shown_name(names[i]);
    if (!names.empty()) text += ')';
    text += '\n';
  }
  return text;
}

bool choose_automatic_port(const std::vector<platform::FoundSerialPort>& found,
                           std::string& chosen, std::string& error) {
  std::vector<const platform::FoundSerialPort*> distinct;
  for (const platform::FoundSerialPort& port : found) {
    // With a link whose device is /dev/ttyUSB0 and /dev/ttyUSB0 itself both found, the second is
    // dropped and the link remains. Comparing addresses keeps an entry from dropping itself.
    bool named_by_a_link = std::any_of(found.begin(), found.end(), [&](const auto& other) {
      return &other != &port && !other.device.empty() && other.device == port.path;
    });
    if (!named_by_a_link) distinct.push_back(&port);
  }
  if (distinct.size() == 1) {
    chosen = distinct.front()->path;
    return true;
  }
  if (distinct.empty()) {
    error = "--print auto: aucun port série trouvé (l'imprimante est-elle branchée et "
            "allumée ?)"_latin1;
    return false;
  }
  error = "--print auto: plusieurs ports trouvés, choisissez-en un avec --print:\n"_latin1 +
          ports_listing(found, settings::Config{});
  if (!error.empty() && error.back() == '\n') error.pop_back();
  return false;
}

}  // namespace front
