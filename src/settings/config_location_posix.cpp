/*
 * Reads the POSIX environment variables and hands them to the XDG rules, which decide what an
 * unset, empty or relative value means.
 */
#include "platform/environment_variable.h"
#include "settings/config_location.h"

namespace settings {

std::optional<ConfigPlace> config_place() {
  return xdg_config_place(platform::environment_variable("XDG_CONFIG_HOME"),
                          platform::environment_variable("HOME"));
}

std::optional<ConfigPlace> state_folder() {
  return xdg_state_folder(platform::environment_variable("XDG_STATE_HOME"),
                          platform::environment_variable("HOME"));
}

std::optional<std::string> home_folder() {
  std::optional<std::string> home = platform::environment_variable("HOME");
  // An empty HOME counts as unknown, as it does in the XDG rules.
  if (!home || home->empty()) return std::nullopt;
  return home;
}

}  // namespace settings
