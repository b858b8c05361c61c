#include "upload/send_file.h"

#include <vector>

#include "text/latin1_literal.h"
#include "upload/file_body.h"
#include "upload/host_answer.h"
#include "upload/host_request.h"
#include "upload/sha256.h"

namespace upload {

namespace {

constexpr std::size_t digest_chunk_bytes = 256 * 1024;

SendOutcome failure(std::string error, std::optional<HostKind> kind = std::nullopt) {
  SendOutcome outcome;
  outcome.error = std::move(error);
  outcome.kind = kind;
  return outcome;
}

// An exchange's own failure, or an answer that is an error whatever it
// was asked; empty when the answer is to be read.
std::string exchange_error(const ExchangeResult& result, const HostUrl& url,
                           std::string_view host_name) {
  if (result.failure != ExchangeFailure::none)
    return exchange_failure_text(result, url.shown());
  return common_answer_error(host_name, result.answer);
}

struct Detection {
  std::optional<HostKind> kind;
  std::string error;
};

Detection detect_kind(const HostUrl& url, const std::string& api_key, HttpExchange& exchange) {
  const std::string host_name = "l'hôte "_latin1 + url.shown();
  auto ask = [&](const char* path) {
    return exchange.perform({"GET", url.url_of(path), key_headers(api_key), nullptr}, {});
  };
  ExchangeResult info = ask("/server/info");
  if (std::string error = exchange_error(info, url, host_name); !error.empty())
    return {std::nullopt, error};
  ProbeReading moonraker = read_server_info(info.answer);
  if (moonraker.verdict == ProbeVerdict::is_kind) return {moonraker.kind, {}};

  ExchangeResult version = ask("/api/version");
  if (std::string error = exchange_error(version, url, host_name); !error.empty())
    return {std::nullopt, error};
  ProbeReading reading = read_api_version(version.answer);
  switch (reading.verdict) {
    case ProbeVerdict::is_kind:
      return {reading.kind, {}};
    case ProbeVerdict::key_refused:
      return {std::nullopt, "clé d'API refusée par "_latin1 + host_name + " (HTTP " +
                                std::to_string(version.answer.status) +
                                "): vérifiez VISOR_API_KEY ou --api-key-file"_latin1};
    case ProbeVerdict::not_json:
      return {std::nullopt, host_name + " a répondu à /api/version autre chose que du JSON: "
                                        "ce n'est pas un hôte d'impression connu"_latin1};
    case ProbeVerdict::not_this:
      break;
  }
  if (moonraker.verdict == ProbeVerdict::key_refused)
    return {std::nullopt, "clé d'API refusée par "_latin1 + host_name +
                              " (HTTP 401): vérifiez VISOR_API_KEY ou --api-key-file"_latin1};
  return {std::nullopt, host_name + " n'est ni un OctoPrint, ni un Moonraker, ni un PrusaLink "
                                    "(--host-kind le précise)"_latin1};
}

bool digest_file(const std::string& path, std::string& hex, std::string& error) {
  std::unique_ptr<SourceFile> file = open_source_file(path, error);
  if (!file) return false;
  Sha256 digest;
  std::vector<char> chunk(digest_chunk_bytes);
  for (;;) {
    std::size_t got = 0;
    if (!file->read(chunk.data(), chunk.size(), got, error)) return false;
    if (got == 0) break;
    digest.update(chunk.data(), got);
  }
  hex = digest.hex_digest();
  return true;
}

}  // namespace

std::string clear_text_warning(const HostUrl& url) {
  return "attention: la clé d'API passe en clair (http://) jusqu'à "_latin1 + url.host +
         "; https:// la protégerait"_latin1;
}

SendOutcome send_file(const SendPlan& plan, HttpExchange& exchange, SendObserver& observer) {
  std::string error;
  std::unique_ptr<SourceFile> file = open_source_file(plan.file_path, error);
  if (!file) return failure(plan.file_path + ": " + error);

  if (!plan.api_key.empty() && !plan.url.https && !plan.url.is_loopback())
    observer.notice(clear_text_warning(plan.url));

  std::optional<HostKind> kind = plan.kind;
  if (!kind) {
    Detection detection = detect_kind(plan.url, plan.api_key, exchange);
    if (!detection.kind) return failure(detection.error);
    kind = detection.kind;
  }

  UploadAsk ask;
  ask.kind = *kind;
  ask.remote_name = plan.remote_name;
  ask.storage = plan.storage;
  ask.start = plan.start;
  ask.api_key = plan.api_key;
  if (*kind == HostKind::moonraker && !digest_file(plan.file_path, ask.sha256_hex, error))
    return failure(plan.file_path + ": " + error, kind);

  UploadRequest request = upload_request(ask);
  FileBody body(request.before, *file, request.after);
  ExchangeResult result = exchange.perform(
      {request.method, plan.url.url_of(request.path), request.headers, &body},
      [&](std::uint64_t sent, std::uint64_t total) { return observer.progress(sent, total); });
  if (result.failure != ExchangeFailure::none)
    return failure(exchange_failure_text(result, plan.url.shown()), kind);

  UploadReport report = read_upload_answer(ask, result.answer);
  if (!report.stored) return failure(report.error, kind);
  SendOutcome outcome;
  outcome.stored = true;
  outcome.kind = kind;
  outcome.remote_path = report.remote_path;
  outcome.print_started = report.print_started;
  return outcome;
}

}  // namespace upload
