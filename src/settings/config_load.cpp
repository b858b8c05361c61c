#include "settings/config_load.h"

#include "platform/display_text.h"
#include "platform/files/small_file.h"
#include "settings/config_parser.h"
#include "settings/config_rights.h"
#include "text/latin1_literal.h"

namespace settings {

ConfigLoad load_config_file(const ConfigPlace& place, const std::optional<std::string>& home) {
  using Status = platform::SmallFileReading::Status;
  platform::SmallFileReading reading = platform::read_small_file(place.path, largest_config_bytes);
  const std::string shown = platform::shown_name(place.shown);
  switch (reading.status) {
    case Status::missing: {
      Config empty;
      empty.shown_file = place.shown;
      return {empty, {}};
    }
    case Status::not_regular:
      return {std::nullopt, shown + ": ce n'est pas un fichier ordinaire"};
    case Status::too_large:
      return {std::nullopt, shown + ": trop gros pour un fichier de configuration (plus de " +
                                std::to_string(largest_config_bytes / 1024) + " Kio)"};
    case Status::failed:
      return {std::nullopt, shown + ": lecture impossible: " + reading.reason};
    case Status::read:
      break;
  }
  if (std::string refusal = config_rights_refusal(reading, place.shown, place.path);
      !refusal.empty())
    return {std::nullopt, refusal};
  ConfigParse parse = parse_config(reading.bytes, place.shown, home);
  return {std::move(parse.config), std::move(parse.error)};
}

ConfigLoad load_config() {
  std::optional<ConfigPlace> place = config_place();
  if (!place) return {Config{}, {}};
  return load_config_file(*place, home_folder());
}

}  // namespace settings
