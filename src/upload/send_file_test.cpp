// The sending's logic over a scripted exchange: what is asked, in what
// order, and what is read from the answers.

#include "upload/send_file.h"

#include <map>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// Answers by URL; keeps each request, and the body it read to its end.
class ScriptedExchange final : public upload::HttpExchange {
 public:
  std::map<std::string, upload::HttpAnswer> answers;
  // The copies' body pointers lead to an object local to send_file, gone once it returns: tests
  // look at last_body instead.
  std::vector<upload::HttpRequest> requests;
  std::string last_body;

  upload::ExchangeResult perform(const upload::HttpRequest& request,
                                 const upload::SendProgress&) override {
    requests.push_back(request);
    if (request.body) {
      last_body.clear();
      // Deliberately tiny, so that reads stop and resume inside the form's text and inside the
      // file.
      char piece[7];
      for (;;) {
        std::size_t got = 0;
        std::string error;
        EXPECT_TRUE(request.body->read(piece, sizeof piece, got, error));
        if (got == 0) break;
        last_body.append(piece, got);
      }
      // The length announced must match the bytes served, even when the digest is computed on the
      // way.
      EXPECT_EQ(last_body.size(), request.body->length());
    }
    upload::ExchangeResult result;
    // A URL with no scripted answer gets a 404: the host answered, so this is not a failed
    // exchange.
    auto found = answers.find(request.method + " " + request.url);
    result.answer = found != answers.end() ? found->second : upload::HttpAnswer{404, {}, {}};
    return result;
  }
};

// Keeps the lines shown and never asks to stop.
class Notices final : public upload::SendObserver {
 public:
  std::vector<std::string> lines;
  void notice(const std::string& latin1) override { lines.push_back(latin1); }
  bool progress(std::uint64_t, std::uint64_t) override { return true; }
};

upload::SendPlan plan_for(const std::string& url, const std::string& file) {
  upload::SendPlan plan;
  // Dereferenced unchecked: the tests must pass a URL that parses. The kind stays unset, so
  // send_file detects it unless the test names one.
  plan.url = *upload::parse_host_url(url).url;
  plan.api_key = "secret-key";
  plan.file_path = file;
  plan.remote_name = "visor.g";
  return plan;
}

const char moonraker_info[] = R"({"result":{"klippy_state":"ready"}})";
const char moonraker_created[] =
    R"({"item":{"path":"visor.g","root":"gcodes"},"print_started":true})";

// Both detection URLs would answer here, so only the order of asking decides the kind.
TEST(SendFile, AsksMoonrakerFirstSinceItAlsoAnswersAsOctoPrint) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("visor.g"), "G28\n");
  ScriptedExchange exchange;
  exchange.answers["GET http://h/server/info"] = {200, {}, moonraker_info};
  exchange.answers["GET http://h/api/version"] = {200, {}, R"j({"text":"OctoPrint (Moonraker v0.9)"})j"};
  exchange.answers["POST http://h/server/files/upload"] = {201, {}, moonraker_created};
  Notices notices;
  upload::SendPlan plan = plan_for("http://h", dir.file("visor.g"));
  plan.start = true;
  upload::SendOutcome outcome = upload::send_file(plan, exchange, notices);
  ASSERT_TRUE(outcome.stored) << outcome.error;
  EXPECT_EQ(outcome.kind, upload::kind_from_word("moonraker"));
  // The root and the path of the answer, joined by a slash.
  EXPECT_EQ(outcome.remote_path, "gcodes/visor.g");
  EXPECT_EQ(outcome.print_started, true);
  // One question and the upload: /api/version was never asked.
  ASSERT_EQ(exchange.requests.size(), 2u);
  // The digest of "G28\n", which the host checks.
  EXPECT_NE(exchange.last_body.find(
                "name=\"checksum\"\r\n\r\n"
                "8080cd1d636d28b227689516fdadfd2aaed94e57b113db13523a38b51d0d09e9\r\n"),
            std::string::npos);
  // The blank line that ends the part's head, the file's bytes unchanged, then the line end and
  // dashes of the next boundary.
  EXPECT_NE(exchange.last_body.find("\r\n\r\nG28\n\r\n--"), std::string::npos);
}

// The file is read once: a digest computed as it was written goes before
// it; else the body computes it from the bytes as they go, and the field
// follows the file. Either way it is the file's.
TEST(SendFile, TheChecksumIsTheFilesWhetherGivenOrComputedAsItGoes) {
  struct Case {
    const char* name;
    std::string content;
    std::string given;
    std::string digest;  // in the checksum field
    bool after_file;
  };
  // Well formed but not the digest of "G28\n": finding it in the body proves that the given value
  // was used as it stands, not computed again.
  const std::string given(64, 'a');
  const Case cases[] = {
      {"computed as it goes", "G28\n",
       {}, "8080cd1d636d28b227689516fdadfd2aaed94e57b113db13523a38b51d0d09e9", true},
      {"computed, an empty file", "", {},
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", true},
      // Over several of the exchange's pieces, with one that ends mid-file.
      {"computed, longer than a piece", std::string(1000, 'a'), {},
       "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3", true},
      {"given", "G28\n", given, given, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempDir dir;
    test_support::write_file(dir.file("visor.g"), c.content);
    ScriptedExchange exchange;
    exchange.answers["POST http://h/server/files/upload"] = {201, {}, moonraker_created};
    Notices notices;
    upload::SendPlan plan = plan_for("http://h", dir.file("visor.g"));
    // With the kind named there is no detection, so the upload is the only answer to script.
    plan.kind = upload::kind_from_word("moonraker");
    plan.sha256_hex = c.given;
    ASSERT_TRUE(upload::send_file(plan, exchange, notices).stored);
    const std::string& body = exchange.last_body;
    std::size_t field = body.find("name=\"checksum\"\r\n\r\n" + c.digest + "\r\n--");
    // For the empty file this looks for the head's blank line followed directly by the next
    // boundary's line end.
    std::size_t file = body.find("\r\n\r\n" + c.content + "\r\n--");
    ASSERT_NE(field, std::string::npos) << "no checksum field of " << c.digest;
    ASSERT_NE(file, std::string::npos);
    EXPECT_EQ(field > file, c.after_file);
    // The first and the last occurrence coincide, so the field is there exactly once.
    EXPECT_EQ(body.find("checksum"), body.rfind("checksum"));
    // Whichever part comes last, the form must still end with its closing boundary.
    EXPECT_TRUE(body.ends_with("--\r\n"));
  }
}

TEST(SendFile, SaysOnceThatTheKeyTravelsInClearToAnotherMachine) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("visor.g"), "G28\n");
  struct Case {
    const char* url;
    const char* key;
    std::size_t notices;
  };
  // The first case warns; each other one changes a single condition (https, loopback, no key) that
  // is enough to silence it.
  const Case cases[] = {{"http://octopi.lan", "k", 1}, {"https://octopi.lan", "k", 0},
                        {"http://127.0.0.1", "k", 0}, {"http://octopi.lan", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ScriptedExchange exchange;
    Notices notices;
    upload::SendPlan plan = plan_for(c.url, dir.file("visor.g"));
    plan.api_key = c.key;
    plan.kind = upload::kind_from_word("prusalink");
    // A 201 with an empty body is enough here to count as stored. The "usb" in the path is the
    // plan's default storage.
    exchange.answers["PUT " + plan.url.url_of("/api/v1/files/usb/visor.g")] = {201, {}, {}};
    upload::SendOutcome outcome = upload::send_file(plan, exchange, notices);
    EXPECT_TRUE(outcome.stored) << outcome.error;
    EXPECT_EQ(notices.lines.size(), c.notices);
    // The key "k" occurs nowhere in the warning's own words, so a match could only be a leak. The
    // empty key, which find() would match anywhere, has no lines to search.
    for (const std::string& line : notices.lines) EXPECT_EQ(line.find(c.key), std::string::npos);
    bool key_sent = false;
    // The kind is named, so the first request is the upload itself.
    for (const upload::Header& header : exchange.requests.at(0).headers)
      key_sent |= header.name == "X-Api-Key" && header.value == c.key;
    // With an empty key the header must be absent, not sent empty: an empty value would equal
    // c.key and set key_sent.
    EXPECT_EQ(key_sent, *c.key != '\0');
  }
}

// /server/info gets the 404 and /api/version a text that fits no known kind; the error must then
// point to the option that names the kind by hand.
TEST(SendFile, AnUnknownHostIsNamedAsSuch) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("visor.g"), "G28\n");
  ScriptedExchange exchange;
  exchange.answers["GET http://h/api/version"] = {200, {}, R"({"text":"Something else"})"};
  Notices notices;
  upload::SendOutcome outcome =
      upload::send_file(plan_for("http://h", dir.file("visor.g")), exchange, notices);
  EXPECT_FALSE(outcome.stored);
  EXPECT_NE(outcome.error.find("--host-kind"), std::string::npos);
  EXPECT_EQ(exchange.requests.size(), 2u);  // no upload
}

}  // namespace
