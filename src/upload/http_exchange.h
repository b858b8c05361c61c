#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace upload {

// A request's body, read in pieces as it is sent: its length is known
// before the first byte goes, so Content-Length is always sent.
class BodySource {
 public:
  virtual ~BodySource() = default;
  virtual std::uint64_t length() const = 0;
  // Up to |most| next bytes into |into|; 0 at the end. False on a failed
  // read, with the reason in |error|.
  virtual bool read(char* into, std::size_t most, std::size_t& got, std::string& error) = 0;
};

struct Header {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;  // GET, POST, PUT
  std::string url;
  std::vector<Header> headers;
  BodySource* body = nullptr;  // none for a GET
  // When the whole exchange must be over, whatever the host trickles; none:
  // only the stall time ends it.
  std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt;
};

// Bytes of the body sent so far, of the total (0 for a GET); also called
// several times a second in every phase while nothing moves, so that a stop
// ends the exchange at once. False stops it (a stop signal).
using SendProgress = std::function<bool(std::uint64_t sent, std::uint64_t total)>;

// Why no answer came. The system sides map their own errors onto these.
enum class ExchangeFailure {
  none,
  name_not_resolved,
  connection_refused,
  unreachable,      // no route, or the connection timed out
  tls_silent,       // HTTPS: connected, but no answer to the handshake
  stalled,          // no progress for the stall time
  certificate,      // HTTPS: the host's certificate is not trusted
  certificate_expired,  // HTTPS: trusted, but out of its dates
  tls,              // HTTPS: another failure of the secure channel
  answer_unreadable,    // an answer that is no HTTP, or headers past every limit
  body_unreadable,  // our own file could not be read
  stopped,          // the progress callback asked to stop
  out_of_time,      // the request's deadline passed
  other,
};

struct HttpAnswer {
  int status = 0;
  std::string location;  // of a redirect
  std::string body;      // the first answer_body_limit bytes
};

struct ExchangeResult {
  ExchangeFailure failure = ExchangeFailure::none;
  std::string detail;  // the system's words, for the user, marked (platform::shown_name)
  HttpAnswer answer;
};

// Hosts answer in a few hundred bytes; more is kept no further.
constexpr std::size_t answer_body_limit = 64 * 1024;

struct ExchangeSettings {
  std::string ca_file;  // one host's own certificate, trusted besides the system's
  int connect_timeout_seconds = 10;
  // No total timeout (a big file over a slow link takes what it takes),
  // but an end when nothing moves for this long.
  int stall_timeout_seconds = 60;
};

// One HTTP request and its answer. Redirects are never followed and proxies
// from the environment never used; HTTPS is verified.
class HttpExchange {
 public:
  virtual ~HttpExchange() = default;
  virtual ExchangeResult perform(const HttpRequest& request, const SendProgress& progress) = 0;
};

// The system's own: libcurl on Linux, WinHTTP on Windows.
std::unique_ptr<HttpExchange> make_system_exchange(const ExchangeSettings& settings);

// Empty when the system's side can send; else the French words (ISO-8859-1)
// for what this machine lacks, to be said before anything is generated.
std::string system_exchange_missing();

// Whether the system side can trust a certificate file of its own
// (--cacert); on Windows the system's store decides.
bool system_exchange_takes_ca_file();

}  // namespace upload
