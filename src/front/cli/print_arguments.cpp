#include "front/cli/print_arguments.h"

#include <charconv>
#include <string_view>

#include "text/latin1_literal.h"

namespace front {

namespace {

std::string take_baud(std::string_view text, int& baud) {
  int value = 0;
  auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || code != std::errc() || end != text.data() + text.size() || value <= 0)
    return "visor-gcode: --baud: \"" + std::string(text) +
           "\" n'est pas une vitesse (un nombre de bauds, par exemple 115200 ou 250000)";
  baud = value;
  return {};
}

}  // namespace

std::string take_print_options(const std::vector<std::string>& arguments,
                               PrintOptions& options, std::vector<std::string>& rest) {
  bool baud_given = false;
  bool log_given = false;
  // --from names the file to use instead of generating one: printing's when
  // --print is there, else the sending's, read with the other options.
  bool printing = false;
  for (const std::string& argument : arguments)
    if (argument == "--print" || argument.starts_with("--print=")) printing = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    std::string_view name = argument;
    std::string_view value;
    bool has_value = false;
    if (auto equals = argument.find('=');
        argument.starts_with("--") && equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      has_value = true;
    }
    if (name == "--send") options.send_given = true;
    if (name == "--ports") {
      if (has_value) return "visor-gcode: --ports ne prend pas de valeur";
      options.list_ports = true;
      continue;
    }
    if (name != "--print" && name != "--baud" && name != "--log" &&
        !(name == "--from" && printing)) {
      rest.push_back(arguments[i]);
      continue;
    }
    if (!has_value && i + 1 < arguments.size()) {
      value = arguments[++i];
      has_value = true;
    }
    if (!has_value || value.empty())
      return "visor-gcode: " + std::string(name) + " demande une valeur";
    if (name == "--print") {
      options.print = true;
      options.port = std::string(value);
    } else if (name == "--baud") {
      if (std::string refusal = take_baud(value, options.baud); !refusal.empty()) return refusal;
      baud_given = true;
    } else if (name == "--from") {
      options.from_given = true;
      options.from_path = std::string(value);
    } else {
      options.log_path = std::string(value);
      log_given = true;
    }
  }
  if (options.list_ports && (options.print || !rest.empty()))
    return "visor-gcode: --ports s'emploie seul";
  if (!options.print && (baud_given || log_given))
    return "visor-gcode: --baud et --log vont avec --print";
  if (options.print && options.send_given)
    return "visor-gcode: --print et --send ne vont pas ensemble: imprimez ici ou "
           "envoyez au serveur d'impression, pas les deux";
  if (options.from_given && !rest.empty())
    return "visor-gcode: --from imprime un fichier existant: ni valeurs ni autres options "
           "avec lui";
  return {};
}

}  // namespace front
