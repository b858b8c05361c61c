/*
 * Builds the paths of the configuration file and the state folder from environment values passed
 * in, without touching the disk. The two XDG functions share one rule and differ in the variable,
 * the fallback under the home and the tail; the two Windows ones join their folder and the names
 * with backslashes. Each result pairs the path to open with the one to show, and is none when no
 * usable folder is given.
 */
#include "settings/config_location.h"

namespace settings {

namespace {

constexpr char program_folder[] = "visor-gcode";
constexpr char file_name[] = "config";

bool usable(const std::optional<std::string>& value) { return value && !value->empty(); }

std::string without_final_separators(std::string path, const char* separators) {
  // The last character stays, so that "/" remains the root and does not become empty.
  while (path.size() > 1 && std::string_view(separators).find(path.back()) != std::string::npos)
    path.pop_back();
  return path;
}

}  // namespace

namespace {

// |tail| under the XDG variable's folder, else under |fallback| in the home.
std::optional<ConfigPlace> xdg_place(const std::optional<std::string>& xdg_home,
                                     const std::optional<std::string>& home,
                                     const std::string& fallback, const std::string& tail) {
  std::optional<std::string> shown_home;
  if (usable(home)) shown_home = without_final_separators(*home, "/");
  auto shown = [&](const std::string& path) {
    // The slash in the comparison keeps /home/ab from passing for a path under /home/a. A home of
    // "/" is not shortened, as every absolute path would match.
    if (!shown_home || *shown_home == "/" || !path.starts_with(*shown_home + "/")) return path;
    // Appended, not "~" + substr: GCC 12 warns falsely of an overlap there.
    std::string tilde = "~";
    // Copies from the slash after the home: with /home/a, /home/a/.config becomes ~/.config.
    tilde.append(path, shown_home->size());
    return tilde;
  };
  if (usable(xdg_home) && xdg_home->front() == '/') {
    std::string path = without_final_separators(*xdg_home, "/");
    // The tail brings its own slash; an XDG folder of "/" would otherwise give a path starting
    // with two.
    if (path == "/") path.clear();
    path += tail;
    return ConfigPlace{path, shown(path)};
  }
  if (!shown_home) return std::nullopt;
  std::string base = *shown_home == "/" ? "" : *shown_home;
  std::string path = base + fallback + tail;
  return ConfigPlace{path, shown(path)};
}

}  // namespace

std::optional<ConfigPlace> xdg_config_place(const std::optional<std::string>& xdg_config_home,
                                            const std::optional<std::string>& home) {
  return xdg_place(xdg_config_home, home, "/.config",
                   std::string("/") + program_folder + "/" + file_name);
}

std::optional<ConfigPlace> xdg_state_folder(const std::optional<std::string>& xdg_state_home,
                                            const std::optional<std::string>& home) {
  return xdg_place(xdg_state_home, home, "/.local/state", std::string("/") + program_folder);
}

std::optional<ConfigPlace> localappdata_state_folder(
    const std::optional<std::string>& localappdata) {
  if (!usable(localappdata)) return std::nullopt;
  std::string path = without_final_separators(*localappdata, "\\/") + "\\" + program_folder;
  return ConfigPlace{path, path};
}

std::optional<ConfigPlace> appdata_config_place(const std::optional<std::string>& appdata) {
  if (!usable(appdata)) return std::nullopt;
  std::string path = without_final_separators(*appdata, "\\/") + "\\" + program_folder + "\\" +
                     file_name;
  return ConfigPlace{path, path};
}

}  // namespace settings
