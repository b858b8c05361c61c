#include "upload/send_file.h"

#include <vector>

#include "platform/display_text.h"
#include "text/latin1_literal.h"
#include "upload/file_body.h"
#include "upload/host_answer.h"
#include "upload/host_detection.h"
#include "upload/host_kind_description.h"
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
  return "attention: la clé d'API passe en clair (http://) jusqu'à "_latin1 +
         platform::shown_name(url.host) +
         "; https:// la protégerait"_latin1;
}

SendOutcome send_file(const SendPlan& plan, HttpExchange& exchange, SendObserver& observer) {
  std::string error;
  std::unique_ptr<SourceFile> file = open_source_file(plan.file_path, error);
  const std::string shown_file = platform::shown_name(plan.file_path);
  if (!file) {
    SendOutcome outcome = failure(shown_file + ": " + error);
    outcome.file_unreadable = true;
    return outcome;
  }

  if (!plan.api_key.empty() && !plan.url.https && !plan.url.is_loopback())
    observer.notice(clear_text_warning(plan.url));

  std::optional<HostKind> kind = plan.kind;
  if (!kind) {
    Detection detection = detect_kind(plan.url, plan.api_key, exchange);
    if (!detection.kind) return failure(detection.error);
    kind = detection.kind;
  }

  UploadAsk ask{.kind = *kind,
                .remote_name = plan.remote_name,
                .storage = plan.storage,
                .start = plan.start,
                .api_key = plan.api_key,
                .sha256_hex = {}};
  if (kind->description().sends_sha256 && !digest_file(plan.file_path, ask.sha256_hex, error))
    return failure(shown_file + ": " + error, kind);

  UploadRequest request = upload_request(ask);
  FileBody body(request.before, *file, request.after);
  ExchangeResult result = exchange.perform(
      {request.method, plan.url.url_of(request.path), request.headers, &body},
      [&](std::uint64_t sent, std::uint64_t total) { return observer.progress(sent, total); });
  if (result.failure != ExchangeFailure::none)
    return failure(exchange_failure_text(result, platform::shown_name(plan.url.shown())), kind);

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
