/*
 * Checks parse_host_url by its results: the parts and the rebuilt URL of accepted addresses, the
 * refusal of others, the exact message shown, and which hosts count as loopback. The tests run
 * over tables of addresses and put the row's text in the trace or the failure message, so that a
 * failing row can be told from its neighbours.
 */
#include "upload/host_url.h"

#include <gtest/gtest.h>

#include "platform/display_text.h"

namespace {

TEST(HostUrl, TakesTheSchemeHostPortAndKeepsThePathAsBase) {
  struct Case {
    const char* text;
    bool https;
    const char* host;
    unsigned port;
    const char* base;
    const char* version_url;
  };
  // The rows cover an upper-case scheme, default ports that must not reappear in version_url, a
  // trailing '/' dropped from the base, and brackets removed from the host but put back in the
  // URL.
  const Case cases[] = {
      {"http://octopi.local", false, "octopi.local", 80, "", "http://octopi.local/api/version"},
      {"HTTPS://host:8443/", true, "host", 8443, "", "https://host:8443/api/version"},
      {"http://proxy/octoprint/", false, "proxy", 80, "/octoprint",
       "http://proxy/octoprint/api/version"},
      {"http://[::1]:7125", false, "::1", 7125, "", "http://[::1]:7125/api/version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    upload::HostUrlParse parse = upload::parse_host_url(c.text);
    // ASSERT rather than EXPECT: the checks below dereference |url|, so the test has to end here
    // when there is none.
    ASSERT_TRUE(parse.url) << parse.error;
    EXPECT_EQ(parse.url->https, c.https);
    EXPECT_EQ(parse.url->host, c.host);
    EXPECT_EQ(parse.url->port, c.port);
    EXPECT_EQ(parse.url->base_path, c.base);
    EXPECT_EQ(parse.url->url_of("/api/version"), c.version_url);
  }
}

TEST(HostUrl, RefusesWhatIsNotAPlainHttpAddress) {
  const char* refused[] = {"octopi.local", "ftp://host/", "file:///etc/passwd",
                           "http://user:pw@host/", "http://user@host/", "http://host:0/",
                           "http://host:65536/", "http://host:x/", "http://:80/", "http://host/?a=b",
                           "http://ho st/", "http://host/\n", "http://[::1/"};
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    upload::HostUrlParse parse = upload::parse_host_url(text);
    EXPECT_FALSE(parse.url);
    EXPECT_FALSE(parse.error.empty());
    // Matters for the row with a password: its message must carry "***" in place of "user:pw".
    EXPECT_EQ(parse.error.find("pw@"), std::string::npos);
  }
}

// A refusal shows the address as given (through the display filter) and
// names what is wrong with it.
TEST(HostUrl, ARefusalShowsTheAddressAndItsCause) {
  struct Case {
    const char* text;
    const char* shown;  // after "adresse d'hôte ", as a UTF-8 terminal shows it
  };
  // The literals are split after \xA9 because a hex escape takes in every hex digit that follows:
  // an 'e' or 'c' written straight after it would become part of the escape.
  const Case cases[] = {
      {"http://octo pi/",
       "\"http://octo pi/\" refus\xC3\xA9" "e: elle contient un espace ou un caract\xC3\xA8re de "
       "contr\xC3\xB4le"},
      {"http://host/\x1B[2J",
       "\"http://host/\\x1B[2J\" refus\xC3\xA9" "e: elle contient un espace ou un caract\xC3\xA8re "
       "de contr\xC3\xB4le"},
      {"http://::1:18080",
       "\"http://::1:18080\" refus\xC3\xA9" "e: une adresse IPv6 s'\xC3\xA9" "crit entre crochets, le "
       "port apr\xC3\xA8s eux: http://[::1]:18080"},
      {"https://fe80::1/octoprint",
       "\"https://fe80::1/octoprint\" refus\xC3\xA9" "e: une adresse IPv6 s'\xC3\xA9" "crit entre "
       "crochets, le port apr\xC3\xA8s eux: https://[fe80::1]/octoprint"},
      {"http://:80/", "\"http://:80/\" refus\xC3\xA9" "e: nom d'h\xC3\xB4te manquant"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    upload::HostUrlParse parse = upload::parse_host_url(c.text);
    EXPECT_FALSE(parse.url);
    // The error is in ISO-8859-1 and the expected text in UTF-8, hence the conversion. The escape
    // byte 0x1B is expected as the four visible characters \x1B.
    EXPECT_EQ(platform::display_as_utf8(parse.error),
              std::string("adresse d'h\xC3\xB4te ") + c.shown);
  }
}

TEST(HostUrl, LoopbackIsOnlyThisMachine) {
  for (const char* text : {"http://127.0.0.1", "http://127.8.9.10:80", "http://localhost",
                           "http://[::1]"})
    EXPECT_TRUE(upload::parse_host_url(text).url->is_loopback()) << text;
  // The second address starts like a loopback one but is a name, and "::2" differs from "::1" only
  // in its last digit.
  for (const char* text : {"http://10.0.0.1", "http://127.0.0.1.evil.example",
                           "http://octopi.local", "http://[::2]"})
    EXPECT_FALSE(upload::parse_host_url(text).url->is_loopback()) << text;
}

}  // namespace
