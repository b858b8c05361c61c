#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "upload/http_exchange.h"

namespace upload {

namespace {

// Bigger pieces than libcurl's default: fewer calls on a fast link.
constexpr long upload_buffer_bytes = 512 * 1024;

struct Transfer {
  BodySource* body = nullptr;
  const SendProgress* progress = nullptr;
  std::string answer;
  std::string read_error;
};

std::size_t read_body(char* into, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t got = 0;
  if (!transfer.body->read(into, size * count, got, transfer.read_error))
    return CURL_READFUNC_ABORT;
  return got;
}

std::size_t keep_answer(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  std::size_t room = answer_body_limit - std::min(answer_body_limit, transfer.answer.size());
  transfer.answer.append(data, std::min(room, bytes));
  return bytes;
}

int report_progress(void* user, curl_off_t, curl_off_t, curl_off_t upload_total,
                    curl_off_t uploaded) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.progress && *transfer.progress && upload_total > 0)
    (*transfer.progress)(static_cast<std::uint64_t>(uploaded),
                         static_cast<std::uint64_t>(upload_total));
  return 0;
}

ExchangeFailure failure_of(CURLcode code, CURL* curl) {
  long os_error = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
  switch (code) {
    case CURLE_OK:
      return ExchangeFailure::none;
    case CURLE_COULDNT_RESOLVE_HOST:
      return ExchangeFailure::name_not_resolved;
    case CURLE_COULDNT_CONNECT:
      return os_error == ECONNREFUSED ? ExchangeFailure::connection_refused
                                      : ExchangeFailure::unreachable;
    case CURLE_OPERATION_TIMEDOUT: {
      // Before the connection: the host does not answer. After: it stalled.
      curl_off_t connected = 0;
      curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      return connected == 0 ? ExchangeFailure::unreachable : ExchangeFailure::stalled;
    }
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return ExchangeFailure::certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return ExchangeFailure::tls;
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_READ_ERROR:
      return ExchangeFailure::body_unreadable;
    default:
      return ExchangeFailure::other;
  }
}

class CurlExchange final : public HttpExchange {
 public:
  explicit CurlExchange(ExchangeSettings settings) : settings_(std::move(settings)) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  ExchangeResult perform(const HttpRequest& request, const SendProgress& progress) override {
    ExchangeResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
      result.failure = ExchangeFailure::other;
      result.detail = "libcurl";
      return result;
    }
    Transfer transfer;
    transfer.body = request.body;
    transfer.progress = &progress;
    char error_text[CURL_ERROR_SIZE] = {};

    curl_slist* headers = nullptr;
    for (const Header& header : request.headers)
      headers = curl_slist_append(headers, (header.name + ": " + header.value).c_str());
    // No waiting for "100 Continue": hosts answer straight away.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Proxies from the environment are not ours to use: the key would go
    // through them.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connect_timeout_seconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.stall_timeout_seconds));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_answer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, report_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (request.body) {
      curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_body);
      curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
      curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, upload_buffer_bytes);
      auto length = static_cast<curl_off_t>(request.body->length());
      if (request.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, length);
      } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, length);
      }
    }

    CURLcode code = curl_easy_perform(curl);
    result.failure = failure_of(code, curl);
    if (result.failure == ExchangeFailure::none) {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      result.answer.status = static_cast<int>(status);
      char* location = nullptr;
      if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        result.answer.location = location;
      result.answer.body = std::move(transfer.answer);
    } else if (result.failure == ExchangeFailure::body_unreadable && !transfer.read_error.empty()) {
      result.detail = transfer.read_error;
    } else {
      result.detail = error_text[0] ? error_text : curl_easy_strerror(code);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
  }

 private:
  ExchangeSettings settings_;
};

}  // namespace

std::unique_ptr<HttpExchange> make_system_exchange(const ExchangeSettings& settings) {
  return std::make_unique<CurlExchange>(settings);
}

bool system_exchange_takes_ca_file() { return true; }

}  // namespace upload
