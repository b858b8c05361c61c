#pragma once

#include <optional>
#include <string>

// Where the configuration file is: the XDG base directories on Linux,
// %APPDATA% on Windows. The variables' values come in, so that the rule is
// tested everywhere; the system's own side reads them.
namespace settings {

struct ConfigPlace {
  std::string path;   // to open
  std::string shown;  // for messages: the home folder written "~"
};

// $XDG_CONFIG_HOME/visor-gcode/config, else ~/.config/visor-gcode/config.
// An empty or relative XDG_CONFIG_HOME counts as unset, as the XDG rules
// say; none when HOME is not known either.
std::optional<ConfigPlace> xdg_config_place(const std::optional<std::string>& xdg_config_home,
                                            const std::optional<std::string>& home);

// %APPDATA%\visor-gcode\config; none when APPDATA is unset or empty.
std::optional<ConfigPlace> appdata_config_place(const std::optional<std::string>& appdata);

// This system's place, from its environment.
std::optional<ConfigPlace> config_place();

// The home folder, for "~/" in the file's paths; none when not known.
std::optional<std::string> home_folder();

}  // namespace settings
