/*
 * Passes Windows environment variables to the functions that build the configuration and state
 * places, and treats an empty USERPROFILE like an unset one: no home folder.
 */
#include "platform/environment_variable.h"
#include "settings/config_location.h"

namespace settings {

std::optional<ConfigPlace> config_place() {
  return appdata_config_place(platform::environment_variable("APPDATA"));
}

std::optional<ConfigPlace> state_folder() {
  return localappdata_state_folder(platform::environment_variable("LOCALAPPDATA"));
}

std::optional<std::string> home_folder() {
  std::optional<std::string> home = platform::environment_variable("USERPROFILE");
  if (!home || home->empty()) return std::nullopt;
  return home;
}

}  // namespace settings
