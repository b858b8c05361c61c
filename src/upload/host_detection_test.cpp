// Telling a host's kind from its answers to the kinds' probes, asked in
// their order, each address once.

#include "upload/host_detection.h"

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace {

// Stands in for the network: it answers by the exact address asked and keeps the addresses in
// order, so a test can see how many requests were made. An address with no prepared answer gets a
// 404.
class ProbeAnswers final : public upload::HttpExchange {
 public:
  std::map<std::string, upload::HttpAnswer> answers;
  std::vector<std::string> asked;

  upload::ExchangeResult perform(const upload::HttpRequest& request,
                                 const upload::SendProgress&) override {
    asked.push_back(request.url);
    upload::ExchangeResult result;
    auto found = answers.find(request.url);
    result.answer = found != answers.end() ? found->second : upload::HttpAnswer{404, {}, {}};
    return result;
  }
};

// Neither detect_kind nor these fakes read the clock, so a fixed point will do. It is an hour past
// the epoch to differ from a default time_point, which the last test records for a request without
// a deadline.
const auto some_deadline = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

// An object under "result" is all that Moonraker's probe looks for.
constexpr char moonraker_info[] = R"({"result":{"klippy_state":"ready"}})";
constexpr char octoprint_version[] = R"({"text":"OctoPrint 1.9.3"})";
// The text itself contains )" and would end a plain raw string early, hence the j delimiter.
constexpr char moonraker_as_octoprint[] = R"j({"text":"OctoPrint (Moonraker v0.9)"})j";
constexpr char prusalink_version[] = R"({"text":"PrusaLink","capabilities":{"upload-by-put":true}})";
constexpr char html[] = "<html><body>Welcome</body></html>";

struct Case {
  const char* name;
  upload::HttpAnswer server_info;
  upload::HttpAnswer api_version;
  // A word for kind_from_word, or null when detection must fail.
  const char* kind;  // found; none: |error|
  // 1 when /server/info settles it, 2 when /api/version is asked as well; PrusaLink and OctoPrint
  // both read that second answer.
  std::size_t requests;
  const char* error = "";
};

// The rows fix which outcome wins. A recognised kind beats an earlier refused key: 401 at
// /server/info, then an OctoPrint version, gives octoprint. With no kind found, a page that is not
// JSON at /api/version beats a refused key, and a refused key beats the plain "none of them". Of
// two refusals the later status is named, so 401 then 403 says 403, while 401 then 404 still says
// 401.
TEST(HostDetection, KindsAreAskedInTurnAndTheClearestRefusalIsSaid) {
  const Case cases[] = {
      {"Moonraker, though it answers as an OctoPrint too", {200, {}, moonraker_info},
       {200, {}, moonraker_as_octoprint}, "moonraker", 1},
      {"OctoPrint", {404, {}, html}, {200, {}, octoprint_version}, "octoprint", 2},
      {"PrusaLink", {404, {}, {}}, {200, {}, prusalink_version}, "prusalink", 2},
      {"PrusaLink, though its version reads as an OctoPrint's", {404, {}, {}},
       {200, {}, R"({"text":"OctoPrint 1.1.0","capabilities":{"upload-by-put":true}})"},
       "prusalink", 2},
      {"another page at /server/info is no refusal", {200, {}, html},
       {200, {}, octoprint_version}, "octoprint", 2},
      {"Moonraker refuses the key, OctoPrint answers", {401, {}, {}},
       {200, {}, octoprint_version}, "octoprint", 2},
      {"the key refused at /api/version", {404, {}, {}}, {403, {}, R"({"error":"Forbidden"})"},
       nullptr, 2,
       "clé d'API refusée par l'hôte http://h (HTTP 403): vérifiez VISOR_API_KEY ou "
       "--api-key-file"_latin1},
      {"refused at both: the last says its status", {401, {}, {}}, {403, {}, {}}, nullptr, 2,
       "clé d'API refusée par l'hôte http://h (HTTP 403): vérifiez VISOR_API_KEY ou "
       "--api-key-file"_latin1},
      {"refused by Moonraker only", {401, {}, {}}, {404, {}, {}}, nullptr, 2,
       "clé d'API refusée par l'hôte http://h (HTTP 401): vérifiez VISOR_API_KEY ou "
       "--api-key-file"_latin1},
      {"a page that is no JSON says more than a refused key", {401, {}, {}}, {200, {}, html},
       nullptr, 2,
       "l'hôte http://h a répondu à /api/version autre chose que du JSON: ce n'est pas un hôte "
       "d'impression connu"_latin1},
      {"none of them", {404, {}, {}}, {200, {}, R"({"text":"Something else"})"}, nullptr, 2,
       "l'hôte http://h n'est ni un OctoPrint, ni un Moonraker, ni un PrusaLink (--host-kind le "
       "précise)"_latin1},
      {"a redirect ends it at once", {302, "https://elsewhere.example/", {}},
       {200, {}, octoprint_version}, nullptr, 1,
       "l'hôte http://h renvoie (HTTP 302) vers https://elsewhere.example/; aucune redirection "
       "n'est suivie, pour que ni le fichier ni la clé d'API n'aillent ailleurs: donnez cette "
       "adresse à --send"_latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeAnswers exchange;
    // Both answers are set even where one request is expected, so that a needless second request
    // would show in the count and not as a stray 404.
    exchange.answers["http://h/server/info"] = c.server_info;
    exchange.answers["http://h/api/version"] = c.api_version;
    upload::Detection detection =
        upload::detect_kind(*upload::parse_host_url("http://h").url, "k", exchange,
                            some_deadline, {});
    EXPECT_EQ(detection.kind, c.kind ? upload::kind_from_word(c.kind) : std::nullopt);
    // The address in the error is marked by platform::shown_name, so the error is turned into
    // display text before it is compared.
    EXPECT_EQ(platform::display_as_latin1(detection.error), c.error);
    // Catches an address asked twice, which the kind and the error alone would not show.
    EXPECT_EQ(exchange.asked.size(), c.requests);
  }
}

TEST(HostDetection, AnExchangeThatFailsIsSaidAsSuch) {
  class Refusing final : public upload::HttpExchange {
   public:
    upload::ExchangeResult perform(const upload::HttpRequest&,
                                   const upload::SendProgress&) override {
      // The answer is left empty because detect_kind looks at the failure first and returns.
      return {upload::ExchangeFailure::connection_refused, {}, {}};
    }
  } exchange;
  // The port is part of the address and must appear in the message, as it tells the user which
  // service was tried.
  upload::Detection detection =
      upload::detect_kind(*upload::parse_host_url("http://h:7125").url, "", exchange,
                          some_deadline, {});
  EXPECT_FALSE(detection.kind);
  EXPECT_EQ(platform::display_as_latin1(detection.error), "connexion refusée par http://h:7125: aucun serveur n'écoute à "
                             "cette adresse et ce port"_latin1);
}

// One deadline for every probe, and the caller's progress, which can stop
// them: a host that takes too long, or a stop, ends the asking there.
TEST(HostDetection, EveryProbeHasTheOneDeadlineAndHearsTheStop) {
  class Held final : public upload::HttpExchange {
   public:
    upload::ExchangeFailure failure = upload::ExchangeFailure::none;
    std::vector<std::chrono::steady_clock::time_point> deadlines;
    upload::ExchangeResult perform(const upload::HttpRequest& request,
                                   const upload::SendProgress& progress) override {
      // A request without a deadline is recorded as the epoch, which fails the comparison with
      // some_deadline below.
      deadlines.push_back(request.deadline.value_or(std::chrono::steady_clock::time_point{}));
      // An empty progress function must not be called, hence the first test. One that returns
      // false asks for a stop, reported here as its own failure.
      if (progress && !progress(0, 0)) return {upload::ExchangeFailure::stopped, {}, {}};
      // With no failure set, the 404 makes every kind say no and both addresses are asked. With
      // out_of_time set, detect_kind returns before reading the 404.
      return {failure, {}, {404, {}, {}}};
    }
  };
  struct Case {
    const char* name;
    upload::ExchangeFailure failure;
    bool stop;
    std::size_t requests;
    std::string error;
  };
  const Case cases[] = {
      {"no kind answers in time", upload::ExchangeFailure::none, false, 2,
       "l'hôte http://h n'est ni un OctoPrint, ni un Moonraker, ni un PrusaLink (--host-kind le "
       "précise)"_latin1},
      {"out of time", upload::ExchangeFailure::out_of_time, false, 1,
       "l'hôte http://h n'a pas dit en 20 s quel hôte d'impression il est (--host-kind le "
       "précise)"_latin1},
      {"stopped", upload::ExchangeFailure::none, true, 1, "envoi interrompu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Held exchange;
    exchange.failure = c.failure;
    // The progress function returns false from the first call in the "stopped" row, so the search
    // ends after one request.
    upload::Detection detection =
        upload::detect_kind(*upload::parse_host_url("http://h").url, "k", exchange,
                            some_deadline, [&](std::uint64_t, std::uint64_t) { return !c.stop; });
    EXPECT_FALSE(detection.kind);
    EXPECT_EQ(platform::display_as_latin1(detection.error), c.error);
    // One comparison checks both things: the number of requests and that each carried the very
    // deadline the caller gave, not one restarted for each probe.
    EXPECT_EQ(exchange.deadlines,
              std::vector<std::chrono::steady_clock::time_point>(c.requests, some_deadline));
  }
}

}  // namespace
