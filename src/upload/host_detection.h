#pragma once

#include <optional>
#include <string>

#include "upload/host_kind.h"
#include "upload/host_url.h"
#include "upload/http_exchange.h"

namespace upload {

struct Detection {
  std::optional<HostKind> kind;
  std::string error;  // French (ISO-8859-1), when no kind was found
};

// Asks the host what it is: each kind's probe in the order of their ranks,
// each address once, until one says it is its kind.
Detection detect_kind(const HostUrl& url, const std::string& api_key, HttpExchange& exchange);

}  // namespace upload
