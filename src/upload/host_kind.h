#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "upload/http_exchange.h"

namespace upload {

enum class HostKind { octoprint, moonraker, prusalink };

// "octoprint", as --host-kind and --json write it.
std::string_view kind_word(HostKind kind);
// "OctoPrint", as messages name it.
std::string_view kind_name(HostKind kind);
std::optional<HostKind> kind_from_word(std::string_view word);

// What an answer to a probe says. Moonraker is asked first
// (GET /server/info), since it also answers /api/version as an OctoPrint.
enum class ProbeVerdict { is_kind, not_this, key_refused, not_json };
struct ProbeReading {
  ProbeVerdict verdict = ProbeVerdict::not_this;
  HostKind kind = HostKind::octoprint;
};
ProbeReading read_server_info(const HttpAnswer& answer);
ProbeReading read_api_version(const HttpAnswer& answer);

}  // namespace upload
