#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "upload/host_kind.h"
#include "upload/host_url.h"

namespace front {

// What the command line asks of the sending to a printer host. The key is
// not here: it never comes from the command line.
struct SendOptions {
  std::optional<upload::HostUrl> url;  // --send URL
  // --send NAME: a configured host, whose URL settle_named_targets fills in.
  std::optional<std::string> host_name;
  bool start = false;
  std::optional<upload::HostKind> kind;
  std::string storage = "usb";
  bool storage_given = false;  // --storage, which goes over the host's own
  std::optional<std::string> ca_file;
  std::optional<std::string> api_key_file;
  bool others_given = false;  // any of the above but --send itself
  // For the tests: how long nothing may move before the sending gives up.
  int stall_seconds = 60;

  bool given() const { return url || host_name; }
};

// A PrusaLink storage is one part of a path: no '/'.
inline bool is_storage_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos;
}

// What a refused storage should have been.
inline constexpr char storage_name_wanted[] = "un nom de stockage PrusaLink (usb, sdcard...)";

}  // namespace front
