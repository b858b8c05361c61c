/*
 * Runs one upload from start to end: opens the file, warns if the key would travel in clear, finds
 * the host's kind if the plan gives none, sends the file and turns the host's answer into an
 * outcome. Each step that fails ends the sending with an error, and the same progress callback
 * serves detection and upload.
 */
#include "upload/send_file.h"

#include <chrono>

#include "platform/display_text.h"
#include "text/latin1_literal.h"
#include "upload/file_body.h"
#include "upload/host_answer.h"
#include "upload/host_detection.h"
#include "upload/host_kind_description.h"
#include "upload/host_request.h"

namespace upload {

namespace {

// stored keeps its default, false; the kind is given only once it is known.
SendOutcome failure(std::string error, std::optional<HostKind> kind = std::nullopt) {
  SendOutcome outcome;
  outcome.error = std::move(error);
  outcome.kind = kind;
  return outcome;
}

}  // namespace

std::string clear_text_warning(const HostUrl& url) {
  return "attention: la clé d'API passe en clair (http://) jusqu'à "_latin1 +
         platform::shown_name(url.host) +
         "; https:// la protégerait"_latin1;
}

SendOutcome send_file(const SendPlan& plan, HttpExchange& exchange, SendObserver& observer) {
  std::string error;
  // Opened before any exchange, so an unreadable file costs the host no request.
  std::unique_ptr<SourceFile> file = open_source_file(plan.file_path, error);
  const std::string shown_file = platform::shown_name(plan.file_path);
  if (!file) {
    SendOutcome outcome = failure(shown_file + ": " + error);
    outcome.file_unreadable = true;
    return outcome;
  }

  // Comes before detection, which is already given the key.
  if (!plan.api_key.empty() && !plan.url.https && !plan.url.is_loopback())
    observer.notice(clear_text_warning(plan.url));

  const SendProgress progress = [&](std::uint64_t sent, std::uint64_t total) {
    return observer.progress(sent, total);
  };
  std::optional<HostKind> kind = plan.kind;
  if (!kind) {
    Detection detection =
        detect_kind(plan.url, plan.api_key, exchange,
                    std::chrono::steady_clock::now() + detection_time_limit, progress);
    if (!detection.kind) return failure(detection.error);
    kind = detection.kind;
  }

  UploadAsk ask{.kind = *kind,
                .remote_name = plan.remote_name,
                .storage = plan.storage,
                .start = plan.start,
                .api_key = plan.api_key,
                .sha256_hex = plan.sha256_hex};
  UploadRequest request = upload_request(ask);
  // The body reads from *file while perform() runs, so both must live until it returns.
  FileBody body(request.before, *file, request.after, request.digest_in_after);
  ExchangeResult result = exchange.perform(
      {request.method, plan.url.url_of(request.path), request.headers, &body}, progress);
  // Only an exchange that broke off ends here; a refusal by the host arrives as an answer, read
  // below.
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
