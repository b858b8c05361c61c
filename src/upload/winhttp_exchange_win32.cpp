/*
 * Carries out one HTTP request with synchronous WinHTTP calls. perform splits the URL, opens the
 * session, connection and request handles, then runs transfer, which sends the headers, writes the
 * body piece by piece and gathers the answer. A RequestWatch thread runs beside transfer and
 * closes the request handle at a stop request or at the deadline, which makes the blocked call
 * return. The watch must be finished before the handle's owner goes, because either may close that
 * handle. Errors come back as an ExchangeResult with a failure and a detail text.
 */
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/stop_signals_win32.h"
#include "platform/wide_text_win32.h"
#include "upload/http_exchange.h"

namespace upload {

namespace {

// Body bytes read and written at a time. Progress and deadline are checked after each piece, so
// with full reads a body of 1.25 MiB goes in three: 512, 512 and 256 KiB.
constexpr DWORD upload_piece_bytes = 512 * 1024;

// Closes a WinHTTP handle when it goes.
struct HttpHandle {
  // Null means nothing to close; RequestWatch::finish sets it so after the watch thread has closed
  // the handle.
  HINTERNET handle = nullptr;
  explicit HttpHandle(HINTERNET h) : handle(h) {}
  ~HttpHandle() {
    if (handle) WinHttpCloseHandle(handle);
  }
  HttpHandle(const HttpHandle&) = delete;
  HttpHandle& operator=(const HttpHandle&) = delete;
};

// |connected| tells the phase: false up to and including WinHttpSendRequest, true for the calls
// after it. The same ERROR_WINHTTP_TIMEOUT thus reads as unreachable while sending the headers,
// but as stalled in WinHttpReceiveResponse.
ExchangeFailure failure_of(DWORD code, bool connected) {
  switch (code) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return ExchangeFailure::name_not_resolved;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return ExchangeFailure::connection_refused;
    case ERROR_WINHTTP_TIMEOUT:
      return connected ? ExchangeFailure::stalled : ExchangeFailure::unreachable;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return ExchangeFailure::certificate;
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return ExchangeFailure::certificate_expired;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW:
      return ExchangeFailure::answer_unreadable;
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return connected ? ExchangeFailure::other : ExchangeFailure::unreachable;
    default:
      return ExchangeFailure::other;
  }
}

ExchangeResult failed(ExchangeFailure failure, std::string detail) {
  ExchangeResult result;
  result.failure = failure;
  result.detail = std::move(detail);
  return result;
}

// To be called straight after the failed WinHTTP call: other calls, the closing of handles among
// them, may replace the thread's last error.
ExchangeResult system_failure(bool connected) {
  DWORD code = GetLastError();
  return failed(failure_of(code, connected), "erreur WinHTTP " + std::to_string(code));
}

// Rounded up, so that a wait does not end just before the deadline: 0.4 ms left gives 1. A past
// deadline gives 0, and the cap of 0x7FFFFFFF stays clear of INFINITE.
int milliseconds_until(std::chrono::steady_clock::time_point when) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 0x7FFFFFFF));
}

bool past(const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  return deadline && std::chrono::steady_clock::now() >= *deadline;
}

// Ends the blocking calls of one request at a stop request or at its
// deadline, whatever the host does meanwhile: WinHTTP cancels a synchronous
// request whose handle another thread closes. Finished, it has either closed
// the handle (and taken it from |call|) or left it alone.
class RequestWatch {
 public:
  // Without the event, or if the thread cannot start, thread_ stays null and no watch runs; the
  // deadline then rests on the timeouts set in perform and the checks in transfer.
  RequestWatch(HttpHandle& call, std::optional<std::chrono::steady_clock::time_point> deadline)
      : call_(call), deadline_(deadline), done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    if (done_) thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
  }
  ~RequestWatch() {
    finish();
    if (done_) CloseHandle(done_);
  }
  RequestWatch(const RequestWatch&) = delete;
  RequestWatch& operator=(const RequestWatch&) = delete;

  // Once the calls have returned: ends the watch, and says whether it ended
  // the request (stopped or out_of_time).
  ExchangeFailure finish() {
    // Joining the thread makes failure_ final before it is read below. Clearing thread_ lets the
    // destructor call finish again without a second wait.
    if (thread_) {
      SetEvent(done_);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    // The watch thread has closed the handle already; its owner must not close it again.
    if (failure_ != ExchangeFailure::none) call_.handle = nullptr;
    return failure_;
  }

 private:
  static DWORD WINAPI watch(void* self) {
    auto& watch = *static_cast<RequestWatch*>(self);
    DWORD wait_ms = watch.deadline_ ? milliseconds_until(*watch.deadline_) : INFINITE;
    HANDLE events[] = {watch.done_, platform::stop_request_event()};
    // When both events are set the lowest index is reported, so a finished request wins over a
    // stop that comes at the same time. Without a deadline the wait has no time limit.
    DWORD woken = WaitForMultipleObjects(2, events, FALSE, wait_ms);
    if (woken == WAIT_OBJECT_0) return 0;
    watch.failure_ = woken == WAIT_OBJECT_0 + 1 ? ExchangeFailure::stopped
                                                : ExchangeFailure::out_of_time;
    WinHttpCloseHandle(watch.call_.handle);
    return 0;
  }

  HttpHandle& call_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  HANDLE done_;
  HANDLE thread_ = nullptr;
  ExchangeFailure failure_ = ExchangeFailure::none;
};

std::wstring header_text(const std::vector<Header>& headers) {
  std::string text;
  for (const Header& header : headers) text += header.name + ": " + header.value + "\r\n";
  return platform::wide_from_utf8(text);
}

class WinHttpExchange final : public HttpExchange {
 public:
  explicit WinHttpExchange(ExchangeSettings settings) : settings_(std::move(settings)) {}

  ExchangeResult perform(const HttpRequest& request, const SendProgress& progress) override {
    std::wstring url = platform::wide_from_utf8(request.url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks for a pointer into |url| itself. Such parts are not
    // null-terminated, so host and path are copied below with their lengths.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return system_failure(false);
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (path.empty()) path = L"/";
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    // No proxy: the key goes to the host named and nowhere else.
    HttpHandle session(WinHttpOpen(L"visor-gcode", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session.handle) return system_failure(false);
    int connect_ms = settings_.connect_timeout_seconds * 1000;
    int stall_ms = settings_.stall_timeout_seconds * 1000;
    // No one wait longer than the time left: the deadline holds even where
    // the watch below cannot end a wait.
    if (request.deadline) {
      // At least 1, because WinHTTP takes a timeout of 0 as no limit. With 2,500 ms left, a
      // connect timeout of 10 s becomes 2,500 ms.
      int left_ms = std::max(1, milliseconds_until(*request.deadline));
      connect_ms = std::min(connect_ms, left_ms);
      stall_ms = std::min(stall_ms, left_ms);
    }
    WinHttpSetTimeouts(session.handle, 0, connect_ms, stall_ms, stall_ms);
    HttpHandle connection(WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0));
    if (!connection.handle) return system_failure(false);
    std::wstring method = platform::wide_from_utf8(request.method);
    HttpHandle call(WinHttpOpenRequest(connection.handle, method.c_str(), path.c_str(), nullptr,
                                       WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                       secure ? WINHTTP_FLAG_SECURE : 0));
    if (!call.handle) return system_failure(false);
    // A redirect goes back to the caller with its status and location instead of being followed,
    // so the request's headers are not sent on to another address.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(call.handle, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    // The wait for the answer's head has a timeout of its own, which some
    // WinHTTPs do not take from the receive timeout.
    DWORD head_ms = static_cast<DWORD>(stall_ms);
    WinHttpSetOption(call.handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head_ms,
                     sizeof head_ms);

    RequestWatch watch(call, request.deadline);
    ExchangeResult result = transfer(call.handle, request, progress);
    // A request that ended by itself stays as it ended.
    ExchangeFailure ended = watch.finish();
    if (ended != ExchangeFailure::none && result.failure != ExchangeFailure::none)
      result = failed(ended, {});
    // Timeouts shortened to the deadline can expire before the watch acts, and would read as
    // stalled or unreachable; once the deadline is past, any failure is reported as out_of_time.
    if (result.failure != ExchangeFailure::none && past(request.deadline))
      result = failed(ExchangeFailure::out_of_time, {});
    return result;
  }

 private:
  static ExchangeResult transfer(HINTERNET call, const HttpRequest& request,
                                 const SendProgress& progress) {
    std::wstring headers = header_text(request.headers);
    const std::uint64_t total = request.body ? request.body->length() : 0;
    // WinHTTP takes a 32-bit length here; a longer one goes as a header.
    DWORD total_argument = total <= 0xFFFFFFFFull ? static_cast<DWORD>(total)
                                                  : WINHTTP_IGNORE_REQUEST_TOTAL_LENGTH;
    if (total > 0xFFFFFFFFull)
      headers += platform::wide_from_utf8("Content-Length: " + std::to_string(total) + "\r\n");
    if (!WinHttpSendRequest(call, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS
                                                  : headers.c_str(),
                            static_cast<DWORD>(-1L), WINHTTP_NO_REQUEST_DATA, 0, total_argument,
                            0))
      return system_failure(false);

    if (request.body) {
      std::vector<char> piece(upload_piece_bytes);
      std::uint64_t sent = 0;
      while (sent < total) {
        std::size_t got = 0;
        std::string error;
        if (!request.body->read(piece.data(), piece.size(), got, error))
          return failed(ExchangeFailure::body_unreadable, error);
        if (got == 0) break;
        DWORD written = 0;
        if (!WinHttpWriteData(call, piece.data(), static_cast<DWORD>(got), &written))
          return system_failure(true);
        sent += got;
        if (progress && !progress(sent, total)) return failed(ExchangeFailure::stopped, {});
        if (past(request.deadline)) return failed(ExchangeFailure::out_of_time, {});
      }
    }
    if (!WinHttpReceiveResponse(call, nullptr)) return system_failure(true);

    ExchangeResult result;
    DWORD status = 0;
    DWORD size = sizeof status;
    WinHttpQueryHeaders(call, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    result.answer.status = static_cast<int>(status);
    wchar_t location[2048];
    size = sizeof location;
    // |size| counts bytes, and on return leaves out the final null, hence the division. A missing
    // header, or one too long for the buffer, leaves the location empty.
    if (WinHttpQueryHeaders(call, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                            location, &size, WINHTTP_NO_HEADER_INDEX))
      result.answer.location = platform::utf8_from_wide({location, size / sizeof(wchar_t)});
    char buffer[8192];
    for (;;) {
      // What has come, not a full buffer: a host that trickles its answer
      // is heard between its bytes.
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(call, &available)) return system_failure(true);
      if (available == 0) break;
      DWORD got = 0;
      if (!WinHttpReadData(call, buffer, std::min<DWORD>(available, sizeof buffer), &got))
        return system_failure(true);
      if (got == 0) break;
      // The count stays at |total| here; the call lets the caller stop the request while the
      // answer is still coming.
      if (progress && !progress(total, total)) return failed(ExchangeFailure::stopped, {});
      if (past(request.deadline)) return failed(ExchangeFailure::out_of_time, {});
      // The body is kept up to answer_body_limit, and what follows is read and dropped. The inner
      // min keeps the unsigned subtraction from wrapping: at the limit, |room| is 0.
      std::size_t room = answer_body_limit - std::min(answer_body_limit, result.answer.body.size());
      result.answer.body.append(buffer, std::min<std::size_t>(room, got));
    }
    return result;
  }

  ExchangeSettings settings_;
};

}  // namespace

std::unique_ptr<HttpExchange> make_system_exchange(const ExchangeSettings& settings) {
  return std::make_unique<WinHttpExchange>(settings);
}

// WinHTTP is part of every Windows.
std::string system_exchange_missing() { return {}; }

// No CA file is passed to WinHTTP above; it checks certificates against the Windows stores.
bool system_exchange_takes_ca_file() { return false; }

}  // namespace upload
