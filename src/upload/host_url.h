#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace upload {

// The printer host's address as the user gave it: http or https, a host, a
// port, and a path kept as the base of every request (a host behind a
// reverse proxy at /octoprint/).
struct HostUrl {
  bool https = false;
  std::string host;       // a name, an IPv4 address, or an IPv6 one without brackets
  unsigned port = 0;      // the scheme's own when the URL names none
  std::string base_path;  // without its last '/': "" or "/octoprint"

  // The URL of |path| ("/api/version") under the base.
  std::string url_of(std::string_view path) const;
  // scheme://host[:port]/base, as shown in messages.
  std::string shown() const;
  // 127.0.0.0/8, ::1 or localhost: the key does not leave the machine.
  bool is_loopback() const;
};

struct HostUrlParse {
  std::optional<HostUrl> url;
  std::string error;  // French (ISO-8859-1), when refused
};

// Refuses what is not http or https, a user name or password in the URL
// (the key has its own ways in), a query or fragment, a bad port, and
// control characters or spaces.
HostUrlParse parse_host_url(std::string_view text);

}  // namespace upload
