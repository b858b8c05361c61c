#pragma once

#include <chrono>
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

// How long asking a host what it is may take in all, however slowly it
// answers: a host that does not say within it is not one to send to.
inline constexpr std::chrono::seconds detection_time_limit{20};

// Asks the host what it is: each kind's probe in the order of their ranks,
// each address once, until one says it is its kind. Every probe ends by
// |deadline|; |progress| is asked throughout whether to go on.
Detection detect_kind(const HostUrl& url, const std::string& api_key, HttpExchange& exchange,
                      std::chrono::steady_clock::time_point deadline,
                      const SendProgress& progress);

}  // namespace upload
