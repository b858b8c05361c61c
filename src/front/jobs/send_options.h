#pragma once

#include <optional>
#include <string>

#include "upload/host_kind.h"
#include "upload/host_url.h"

namespace front {

// What the command line asks of the sending to a printer host. The key is
// not here: it never comes from the command line.
struct SendOptions {
  std::optional<upload::HostUrl> url;  // --send
  bool start = false;
  std::optional<upload::HostKind> kind;
  std::string storage = "usb";
  std::optional<std::string> ca_file;
  std::optional<std::string> api_key_file;
  bool others_given = false;  // any of the above but --send itself
  // For the tests: how long nothing may move before the sending gives up.
  int stall_seconds = 60;
};

}  // namespace front
