/*
 * Finds ports by directory names and link targets alone: nothing is opened, so a port listed here
 * can still be refused by SerialPort::open. The links under by-id come first, then the USB nodes
 * of /dev, so an adapter with a link shows up twice. The root goes in front only of the paths
 * given to the system; the paths returned never carry it.
 */
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "platform/serial/serial_port.h"

namespace platform {

namespace {

// A directory that cannot be opened gives an empty list, as an empty one does.
std::vector<std::string> entries(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(listing);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// /dev/serial/by-id/x -> ../../ttyUSB0 is /dev/ttyUSB0: worked out in the
// names alone, so that a made-up tree stays inside its root.
std::string joined_lexically(const std::string& directory, const std::string& target) {
  std::vector<std::string> parts;
  auto add = [&parts](std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string_view::npos) slash = path.size();
      std::string_view part = path.substr(start, slash - start);
      if (part == "..") {
        // A ".." with nothing left above it is dropped, as at a real root.
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.emplace_back(part);
      }
      start = slash + 1;
    }
  };
  if (!target.starts_with("/")) add(directory);
  add(target);
  std::string joined;
  for (const std::string& part : parts) joined += "/" + part;
  return joined;
}

}  // namespace

std::vector<FoundSerialPort> find_serial_ports(const std::string& root) {
  std::vector<FoundSerialPort> found;
  const std::string by_id = "/dev/serial/by-id";
  for (const std::string& name : entries(root + by_id)) {
    std::string link = by_id + "/" + name;
    char target[PATH_MAX];
    // The target comes back without a closing zero, so its length is what counts. An entry that is
    // no link gives -1 and is still listed, with no device.
    ssize_t length = readlink((root + link).c_str(), target, sizeof target - 1);
    std::string device =
        length > 0 ? joined_lexically(by_id, std::string(target, static_cast<std::size_t>(length)))
                   : std::string();
    found.push_back({link, device});
  }
  for (const std::string& name : entries(root + "/dev")) {
    if (name.starts_with("ttyUSB") || name.starts_with("ttyACM"))
      found.push_back({"/dev/" + name, {}});
  }
  return found;
}

}  // namespace platform
