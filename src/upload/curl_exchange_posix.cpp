#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "platform/display_text.h"
#include "text/latin1_literal.h"
#include "upload/curl_library_posix.h"
#include "upload/http_exchange.h"

namespace upload {

namespace {

// libcurl and what it brings (OpenSSL, GSSAPI, LDAP...) is loaded only to
// send: linked in, it would cost every run of the program some 8 MiB and
// the time to load a score of libraries. The package only recommends it
// (VISOR_CURL_PACKAGE, from cmake/upload.cmake), so it may be missing.
constexpr char curl_library_name[] = "libcurl.so.4";

struct CurlLibrary {
  bool loaded = false;
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
  CURLMcode (*multi_cleanup)(CURLM*);
};

template <typename Function>
bool find(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(dlsym(library, name));
  return into != nullptr;
}

CurlLibrary load_curl(const char* library_name) {
  CurlLibrary functions{};
  void* handle = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return functions;
  functions.loaded =
      find(handle, "curl_global_init", functions.global_init) &&
      find(handle, "curl_easy_init", functions.easy_init) &&
      find(handle, "curl_easy_setopt", functions.easy_setopt) &&
      find(handle, "curl_easy_getinfo", functions.easy_getinfo) &&
      find(handle, "curl_easy_cleanup", functions.easy_cleanup) &&
      find(handle, "curl_easy_strerror", functions.easy_strerror) &&
      find(handle, "curl_slist_append", functions.slist_append) &&
      find(handle, "curl_slist_free_all", functions.slist_free_all) &&
      find(handle, "curl_multi_init", functions.multi_init) &&
      find(handle, "curl_multi_add_handle", functions.multi_add_handle) &&
      find(handle, "curl_multi_remove_handle", functions.multi_remove_handle) &&
      find(handle, "curl_multi_perform", functions.multi_perform) &&
      find(handle, "curl_multi_poll", functions.multi_poll) &&
      find(handle, "curl_multi_info_read", functions.multi_info_read) &&
      find(handle, "curl_multi_cleanup", functions.multi_cleanup);
  if (!functions.loaded) dlclose(handle);
  return functions;
}

// Loaded once, kept to the end of the process.
const CurlLibrary& curl_library() {
  static const CurlLibrary library = [] {
    CurlLibrary functions = load_curl(curl_library_name);
    if (functions.loaded) functions.global_init(CURL_GLOBAL_DEFAULT);
    return functions;
  }();
  return library;
}

std::string missing_text(const char* library_name) {
  return "la bibliothèque "_latin1 + std::string(library_name) +
         " manque; installez le paquet " VISOR_CURL_PACKAGE " (apt install " VISOR_CURL_PACKAGE
         ")";
}

// Bigger pieces than libcurl's default: fewer calls on a fast link.
constexpr long upload_buffer_bytes = 512 * 1024;

// How long a wait for the host may last before the stop request and the
// deadline are looked at again: libcurl's own progress calls slow down to one
// a second while nothing moves, and need not come while a name is resolved.
constexpr int wake_milliseconds = 100;

struct Transfer {
  BodySource* body = nullptr;
  const SendProgress* progress = nullptr;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  std::string answer;
  std::string read_error;
  bool stopped = false;
  bool out_of_time = false;
};

// False, with the reason kept, once the transfer must end.
bool goes_on(Transfer& transfer) {
  const SendProgress* progress = transfer.progress;
  if (progress && *progress && !(*progress)(transfer.sent, transfer.total)) {
    transfer.stopped = true;
    return false;
  }
  if (transfer.deadline && std::chrono::steady_clock::now() >= *transfer.deadline) {
    transfer.out_of_time = true;
    return false;
  }
  return true;
}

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
  transfer.sent = static_cast<std::uint64_t>(uploaded);
  transfer.total = static_cast<std::uint64_t>(upload_total);
  return goes_on(transfer) ? 0 : 1;
}

// The transfer of |curl| to its end, or until |transfer| must end: the
// multi interface, so that every wait, the name's resolution and the
// connection included, is one that this loop bounds.
CURLcode run_transfer(const CurlLibrary& lib, CURL* curl, Transfer& transfer) {
  CURLM* multi = lib.multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  if (lib.multi_add_handle(multi, curl) != CURLM_OK) {
    code = CURLE_OUT_OF_MEMORY;
  } else {
    for (bool done = false;;) {
      int running = 0;
      if (lib.multi_perform(multi, &running) != CURLM_OK) {
        code = CURLE_OUT_OF_MEMORY;
        break;
      }
      int left = 0;
      while (CURLMsg* message = lib.multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
          code = message->data.result;
          done = true;
        }
      if (done || !goes_on(transfer)) break;
      if (lib.multi_poll(multi, nullptr, 0, wake_milliseconds, nullptr) != CURLM_OK) {
        code = CURLE_OUT_OF_MEMORY;
        break;
      }
    }
    lib.multi_remove_handle(multi, curl);
  }
  lib.multi_cleanup(multi);
  return code;
}

ExchangeFailure failure_of(const CurlLibrary& lib, CURLcode code, CURL* curl) {
  long os_error = 0;
  lib.easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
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
      // Between the two, a socket of ours but no secure channel: a server
      // that waits for plain HTTP.
      curl_off_t connected = 0;
      lib.easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
      long local_port = 0;
      lib.easy_getinfo(curl, CURLINFO_LOCAL_PORT, &local_port);
      if (connected != 0) return ExchangeFailure::stalled;
      return local_port != 0 ? ExchangeFailure::tls_silent : ExchangeFailure::unreachable;
    }
    case CURLE_PEER_FAILED_VERIFICATION: {
      long verdict = 0;
      lib.easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verdict);
      // OpenSSL's X509_V_ERR_CERT_NOT_YET_VALID and X509_V_ERR_CERT_HAS_EXPIRED.
      return verdict == 9 || verdict == 10 ? ExchangeFailure::certificate_expired
                                           : ExchangeFailure::certificate;
    }
    case CURLE_SSL_CACERT_BADFILE:
      return ExchangeFailure::certificate;
    // A header past libcurl's limit comes back as a lack of memory.
    case CURLE_OUT_OF_MEMORY:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return ExchangeFailure::answer_unreadable;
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
  explicit CurlExchange(ExchangeSettings settings) : settings_(std::move(settings)) {}

  ExchangeResult perform(const HttpRequest& request, const SendProgress& progress) override {
    ExchangeResult result;
    const CurlLibrary& lib = curl_library();
    CURL* curl = lib.loaded ? lib.easy_init() : nullptr;
    if (!curl) {
      result.failure = ExchangeFailure::other;
      result.detail = missing_text(curl_library_name);
      return result;
    }
    Transfer transfer;
    transfer.body = request.body;
    transfer.progress = &progress;
    transfer.deadline = request.deadline;
    char error_text[CURL_ERROR_SIZE] = {};

    curl_slist* headers = nullptr;
    for (const Header& header : request.headers)
      headers = lib.slist_append(headers, (header.name + ": " + header.value).c_str());
    // A body waits for the host's "100 Continue" (at most a second, for a
    // host that never says it): a host that refuses the request, a wrong
    // key say, answers before the body and its answer is read, where one
    // that closed the connection under a body on its way would reset it
    // and take its answer with it.
    headers = lib.slist_append(headers, request.body ? "Expect: 100-continue" : "Expect:");

    lib.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Proxies from the environment are not ours to use: the key would go
    // through them.
    lib.easy_setopt(curl, CURLOPT_PROXY, "");
    lib.easy_setopt(curl, CURLOPT_NOPROXY, "*");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connect_timeout_seconds));
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.stall_timeout_seconds));
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.ca_file.empty()) lib.easy_setopt(curl, CURLOPT_CAINFO, settings_.ca_file.c_str());
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_answer);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, report_progress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (request.body) {
      lib.easy_setopt(curl, CURLOPT_READFUNCTION, read_body);
      lib.easy_setopt(curl, CURLOPT_READDATA, &transfer);
      lib.easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, upload_buffer_bytes);
      auto length = static_cast<curl_off_t>(request.body->length());
      if (request.method == "PUT") {
        lib.easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        lib.easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, length);
      } else {
        lib.easy_setopt(curl, CURLOPT_POST, 1L);
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, length);
      }
    }

    CURLcode code = run_transfer(lib, curl, transfer);
    result.failure = transfer.stopped       ? ExchangeFailure::stopped
                     : transfer.out_of_time ? ExchangeFailure::out_of_time
                                            : failure_of(lib, code, curl);
    if (result.failure == ExchangeFailure::none) {
      long status = 0;
      lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      result.answer.status = static_cast<int>(status);
      char* location = nullptr;
      if (lib.easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        result.answer.location = location;
      result.answer.body = std::move(transfer.answer);
    } else if (result.failure == ExchangeFailure::body_unreadable && !transfer.read_error.empty()) {
      result.detail = transfer.read_error;
    } else {
      // libcurl's words may quote the host's.
      result.detail = platform::shown_name(error_text[0] ? error_text : lib.easy_strerror(code));
    }
    lib.slist_free_all(headers);
    lib.easy_cleanup(curl);
    return result;
  }

 private:
  ExchangeSettings settings_;
};

}  // namespace

std::unique_ptr<HttpExchange> make_system_exchange(const ExchangeSettings& settings) {
  return std::make_unique<CurlExchange>(settings);
}

std::string curl_library_missing(const char* library_name) {
  CurlLibrary functions = load_curl(library_name);
  // The handle stays open: loading it again costs nothing, and libcurl
  // must not be unloaded once initialised.
  return functions.loaded ? std::string() : missing_text(library_name);
}

std::string system_exchange_missing() {
  return curl_library().loaded ? std::string() : missing_text(curl_library_name);
}

bool system_exchange_takes_ca_file() { return true; }

}  // namespace upload
