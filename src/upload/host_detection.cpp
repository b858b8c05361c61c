/*
 * Finds out which kind of printer host answers at an address by sending GET requests and letting
 * each kind's own description judge the answers. Kinds are tried by rank and the first that
 * recognises itself ends the search. Failed exchanges and errors common to all hosts end it too,
 * while refused keys and pages that are not JSON are only remembered, because a later kind may
 * still match. Once all kinds have been tried, what was remembered decides which French error is
 * returned.
 */
#include "upload/host_detection.h"

#include <algorithm>
#include <vector>

#include "platform/display_text.h"
#include "text/latin1_literal.h"
#include "upload/host_answer.h"
#include "upload/host_kind_description.h"
#include "upload/host_request.h"

namespace upload {

namespace {

struct ProbeAnswer {
  // A view into the kind's description, which has static storage and so outlives the search.
  std::string_view path;
  HttpAnswer answer;
};

// " n'est ni un OctoPrint, ni un Moonraker, ..." from the list of kinds.
std::string none_of_the_kinds() {
  std::string text = " n'est ";
  for (HostKind kind : known_kinds()) {
    // The opening " n'est " is 7 characters long, so only the first kind goes without a comma.
    text += text.size() > 7 ? ", ni un " : "ni un ";
    text += kind_name(kind);
  }
  return text;
}

// " n'a pas dit en 20 s ..." once the probes' deadline has passed.
std::string not_said_in_time() {
  // The number comes from the constant, not from the deadline given to detect_kind, so the words
  // hold only if the caller's deadline uses the same limit.
  return " n'a pas dit en " + std::to_string(detection_time_limit.count()) +
         " s quel hôte d'impression il est (--host-kind le précise)"_latin1;
}

}  // namespace

Detection detect_kind(const HostUrl& url, const std::string& api_key, HttpExchange& exchange,
                      std::chrono::steady_clock::time_point deadline,
                      const SendProgress& progress) {
  const std::string shown_url = platform::shown_name(url.shown());
  const std::string host_name = "l'hôte "_latin1 + shown_url;
  std::vector<HostKind> kinds(known_kinds().begin(), known_kinds().end());
  std::stable_sort(kinds.begin(), kinds.end(), [](HostKind a, HostKind b) {
    return a.description().probe_rank < b.description().probe_rank;
  });

  std::vector<ProbeAnswer> asked;
  std::optional<int> key_refused_status;
  std::string_view not_json_path;
  for (HostKind kind : kinds) {
    const HostKindDescription& description = kind.description();
    // PrusaLink and OctoPrint share one probe address, so three kinds need at most two requests.
    auto known = std::find_if(asked.begin(), asked.end(), [&](const ProbeAnswer& probe) {
      return probe.path == description.probe_path;
    });
    if (known == asked.end()) {
      ExchangeResult result = exchange.perform(
          {"GET", url.url_of(std::string(description.probe_path)), key_headers(api_key), nullptr,
           deadline},
          progress);
      if (result.failure == ExchangeFailure::out_of_time)
        return {std::nullopt, host_name + not_said_in_time()};
      if (result.failure != ExchangeFailure::none)
        return {std::nullopt, exchange_failure_text(result, shown_url)};
      if (std::string error = common_answer_error(host_name, result.answer); !error.empty())
        return {std::nullopt, error};
      // Insertion may move the earlier elements, so |known| is taken from its result.
      known = asked.insert(asked.end(), {description.probe_path, std::move(result.answer)});
    }
    switch (description.read_probe(known->answer)) {
      case ProbeVerdict::is_kind:
        return {kind, {}};
      case ProbeVerdict::key_refused:
        // A later refusal replaces an earlier one: 401 then 403 reports 403.
        key_refused_status = known->answer.status;
        break;
      case ProbeVerdict::not_json:
        if (not_json_path.empty()) not_json_path = known->path;
        break;
      case ProbeVerdict::not_this:
        break;
    }
  }
  // A page that is not JSON says more than a refused key elsewhere.
  if (!not_json_path.empty())
    return {std::nullopt, host_name + " a répondu à "_latin1 + std::string(not_json_path) +
                              " autre chose que du JSON: ce n'est pas un hôte d'impression "
                              "connu"_latin1};
  if (key_refused_status) return {std::nullopt, key_refused_text(host_name, *key_refused_status, !api_key.empty())};
  return {std::nullopt, host_name + none_of_the_kinds() + " (--host-kind le précise)"_latin1};
}

}  // namespace upload
