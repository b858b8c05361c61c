#pragma once

#include <optional>
#include <string>
#include <vector>

#include "upload/host_kind.h"
#include "upload/host_url.h"

// What the configuration file remembers: printers and printer hosts, each
// under a name of the user's, as ssh's Host aliases. The command line's
// options go over what an entry gives.
namespace settings {

// [printer NAME]
struct PrinterEntry {
  std::string name;
  std::string port;         // as given: auto, a device path, COM3
  std::optional<int> baud;  // none: the command line's default
};

// [host NAME]. The key never stands in the file, only its file's path.
struct HostEntry {
  std::string name;
  upload::HostUrl url;
  std::optional<upload::HostKind> kind;  // none: found by asking the host
  std::optional<std::string> storage;
  std::optional<std::string> api_key_file;  // absolute, ~/ already expanded
  std::optional<std::string> ca_file;       // cacert, the same
};

struct Config {
  // The file as messages name it ("~/.config/visor-gcode/config"); empty
  // when no place for one is known.
  std::string shown_file;
  bool file_found = false;  // a missing file is an empty configuration
  std::vector<PrinterEntry> printers;
  std::vector<HostEntry> hosts;
};

}  // namespace settings
