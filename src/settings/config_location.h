#pragma once

#include <optional>
#include <string>

// Where the configuration file is: the XDG base directories on Linux,
// %APPDATA% on Windows; and the state folder beside it. The variables' values come in, so that the rule is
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

// The folder of the program's state (what a run leaves for the next, such
// as the journals of prints): $XDG_STATE_HOME/visor-gcode, else
// ~/.local/state/visor-gcode, with the same rules as the configuration's.
std::optional<ConfigPlace> xdg_state_folder(const std::optional<std::string>& xdg_state_home,
                                            const std::optional<std::string>& home);
// %LOCALAPPDATA%\visor-gcode; none when LOCALAPPDATA is unset or empty.
std::optional<ConfigPlace> localappdata_state_folder(const std::optional<std::string>& localappdata);
// This system's state folder, from its environment.
std::optional<ConfigPlace> state_folder();

// The home folder, for "~/" in the file's paths; none when not known.
std::optional<std::string> home_folder();

}  // namespace settings
