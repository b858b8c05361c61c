// The system's exchange against the tests' local host: however the host
// holds a request, it ends by the request's deadline, and at once when the
// progress asks to stop.

#include <chrono>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "upload/http_exchange.h"

namespace {

using std::chrono::steady_clock;

// |length| bytes of G-code-like text, made as they are read.
class MadeBody final : public upload::BodySource {
 public:
  explicit MadeBody(std::uint64_t length) : length_(length) {}
  std::uint64_t length() const override { return length_; }
  bool read(char* into, std::size_t most, std::size_t& got, std::string&) override {
    got = static_cast<std::size_t>(std::min<std::uint64_t>(most, length_ - position_));
    std::memset(into, 'G', got);
    position_ += got;
    return true;
  }

 private:
  std::uint64_t length_;
  std::uint64_t position_ = 0;
};

struct Case {
  const char* name;
  const char* behaviour;
  const char* method;
  const char* path;
  std::uint64_t body_bytes;  // none for a GET
  bool stop_once_held;       // else a deadline a second away
  upload::ExchangeFailure failure;
};

TEST(CurlExchange, EveryHeldRequestEndsByItsDeadlineOrAtAStop) {
  if (!upload::system_exchange_missing().empty()) GTEST_SKIP() << "no libcurl on this machine";
  test_support::FakeHost host("key");
  ASSERT_TRUE(host.started()) << host.server_output();
  using upload::ExchangeFailure;
  const Case cases[] = {
      {"a question never answered", "moonraker-infostall", "GET", "/server/info", 0, false,
       ExchangeFailure::out_of_time},
      {"a question answered four bytes a second", "moonraker-infotrickle", "GET",
       "/server/info", 0, false, ExchangeFailure::out_of_time},
      {"a stop while the question waits", "moonraker-infostall", "GET", "/server/info", 0, true,
       ExchangeFailure::stopped},
      {"a stop while the answer trickles", "octoprint-trickle", "POST", "/api/files/local", 100,
       true, ExchangeFailure::stopped},
      // More than the system's buffers take: the sending waits for the host.
      {"a stop while the body waits to go", "octoprint-slowread", "POST", "/api/files/local",
       64u << 20, true, ExchangeFailure::stopped},
      {"an upload never answered, with a deadline", "octoprint-stall", "POST",
       "/api/files/local", 100, false, ExchangeFailure::out_of_time},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int held_before = host.held(c.behaviour);
    std::unique_ptr<upload::HttpExchange> exchange = upload::make_system_exchange({});
    std::optional<MadeBody> body;
    if (c.body_bytes) body.emplace(c.body_bytes);
    upload::HttpRequest request{c.method, host.url(c.behaviour) + c.path, {},
                                body ? &*body : nullptr};
    const auto start = steady_clock::now();
    if (!c.stop_once_held) request.deadline = start + std::chrono::seconds(1);
    bool gave_up = false;
    upload::ExchangeResult result =
        exchange->perform(request, [&](std::uint64_t, std::uint64_t) {
          // Not a measure: an end for a run that would never end.
          if (steady_clock::now() - start > std::chrono::seconds(60)) return !(gave_up = true);
          return !c.stop_once_held || host.held(c.behaviour) == held_before;
        });
    EXPECT_FALSE(gave_up) << "still running a minute later";
    EXPECT_EQ(result.failure, c.failure) << result.detail;
  }
}

}  // namespace
