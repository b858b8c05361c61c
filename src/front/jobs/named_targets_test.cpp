/*
 * Settles options against a small configuration held in memory and checks what comes out. The
 * cases cover values that need no entry, names that are found, options given beside a name, and
 * refusals. Each test parses the text afresh through config() and passes the result on as a
 * constant, so no case can change what the next one reads.
 */
#include "front/jobs/named_targets.h"

#include <gtest/gtest.h>

#include "settings/config_parser.h"

namespace front {
namespace {

// Only a label for the messages: no file is read, but the refusals must quote it.
constexpr char shown_file[] = "~/.config/visor-gcode/config";

// The entries differ by what they leave out: garage has no baud and nu has only its URL. The last
// one has a storage with a slash, which parses but is refused once it is used.
const char config_text[] =
    "[printer atelier]\n"
    "port = /dev/serial/by-id/usb-if00\n"
    "baud = 250000\n"
    "[printer garage]\n"
    "port = COM4\n"
    "[host bureau]\n"
    "url = http://192.168.1.20/octoprint\n"
    "kind = octoprint\n"
    "storage = sdcard\n"
    "api-key-file = ~/.config/visor-gcode/bureau.key\n"
    "cacert = /etc/ssl/bureau.pem\n"
    "[host nu]\n"
    "url = http://10.0.0.2\n"
    "[host cassé]\n"
    "url = http://10.0.0.3\n"
    "storage = usb/sub\n";

settings::Config config() {
  settings::ConfigParse parse = settings::parse_config(config_text, shown_file, "/home/ana");
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void. The
  // value_or below then gives an empty configuration instead of reading an absent one.
  EXPECT_TRUE(parse.config) << parse.error;
  settings::Config config = parse.config.value_or(settings::Config{});
  config.file_found = true;
  return config;
}

// --print VALUE [--baud N]
TEST(NamedTargets, PrinterByPortOrByName) {
  struct Case {
    const char* value;
    std::optional<int> baud;  // --baud, when given
    const char* port;         // after settling; null: refused
    int settled_baud;
  } cases[] = {
      {"/dev/ttyUSB0", {}, "/dev/ttyUSB0", 115200},
      {"auto", {}, "auto", 115200},
      {"com3", 9600, "com3", 9600},
      {"atelier", {}, "/dev/serial/by-id/usb-if00", 250000},
      {"atelier", 115200, "/dev/serial/by-id/usb-if00", 115200},
      {"garage", {}, "COM4", 115200},
      {"bureau", {}, nullptr, 0},  // a host is no printer
      {"nulle-part", {}, nullptr, 0},
  };
  const settings::Config file = config();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PrintOptions print;
    print.print = true;
    print.port = c.value;
    if (c.baud) {
      print.baud = *c.baud;
      print.baud_given = true;
    }
    SendOptions send;
    // The expected answer is derived from the case: an entry is named if the value is refused or
    // if settling changes the port. "auto" settles to itself, so false; "garage" becomes COM4, so
    // true. It must run before settling, while |port| still holds the typed value, and the null
    // test comes first because a string cannot be compared with a null pointer.
    EXPECT_EQ(names_an_entry(print, send), c.port == nullptr || print.port != c.port);
    std::string refusal = settle_named_targets(file, print, send);
    // A refusal must tell the user which option, which value and which file it is about.
    if (!c.port) {
      EXPECT_TRUE(refusal.starts_with("--print: ")) << refusal;
      EXPECT_NE(refusal.find(c.value), std::string::npos) << refusal;
      EXPECT_NE(refusal.find(shown_file), std::string::npos) << refusal;
      continue;
    }
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(print.port, c.port);
    EXPECT_EQ(print.baud, c.settled_baud);
  }
}

// --send NAME, and the options given beside it.
TEST(NamedTargets, HostByNameUnderTheCommandLinesOptions) {
  const settings::Config file = config();
  SendOptions send;
  send.host_name = "bureau";
  PrintOptions print;
  EXPECT_TRUE(names_an_entry(print, send));
  ASSERT_EQ(settle_named_targets(file, print, send), "");
  ASSERT_TRUE(send.url);
  EXPECT_EQ(send.url->shown(), "http://192.168.1.20/octoprint");
  EXPECT_EQ(send.kind, *upload::kind_from_word("octoprint"));
  EXPECT_EQ(send.storage, "sdcard");
  // The "~" of the entry has been replaced by the home directory that config() passes to the
  // parser.
  EXPECT_EQ(send.api_key_file, "/home/ana/.config/visor-gcode/bureau.key");
  EXPECT_EQ(send.ca_file, "/etc/ssl/bureau.pem");

  SendOptions given;
  given.host_name = "bureau";
  given.kind = *upload::kind_from_word("prusalink");
  given.storage = "usb";
  // "usb" is also the default storage, so only this flag shows that it was asked for; without it
  // the entry's "sdcard" would take its place.
  given.storage_given = true;
  given.api_key_file = "/tmp/key";
  given.ca_file = "/tmp/ca.pem";
  ASSERT_EQ(settle_named_targets(file, print, given), "");
  EXPECT_EQ(given.kind, *upload::kind_from_word("prusalink"));
  EXPECT_EQ(given.storage, "usb");
  EXPECT_EQ(given.api_key_file, "/tmp/key");
  EXPECT_EQ(given.ca_file, "/tmp/ca.pem");

  // What the entry leaves out stays the command line's default.
  SendOptions bare;
  bare.host_name = "nu";
  ASSERT_EQ(settle_named_targets(file, print, bare), "");
  EXPECT_EQ(bare.kind, std::nullopt);
  EXPECT_EQ(bare.storage, "usb");
  EXPECT_EQ(bare.api_key_file, std::nullopt);

  // A URL is the command line's own: the file is not needed.
  SendOptions by_url;
  by_url.url = upload::parse_host_url("http://10.0.0.9").url;
  // |print| is still in its default state and names nothing, so the answer rests on |by_url|
  // alone.
  EXPECT_FALSE(names_an_entry(print, by_url));
  // An empty configuration is enough here, as no lookup takes place.
  EXPECT_EQ(settle_named_targets(settings::Config{}, print, by_url), "");
  EXPECT_EQ(by_url.url->shown(), "http://10.0.0.9");
}

TEST(NamedTargets, RefusesAnUnknownHostAndABadStorageOnlyWhenUsed) {
  const settings::Config file = config();
  PrintOptions print;
  SendOptions unknown;
  unknown.host_name = "atelier";  // a printer is no host
  std::string refusal = settle_named_targets(file, print, unknown);
  EXPECT_TRUE(refusal.starts_with("--send: ")) << refusal;
  EXPECT_NE(refusal.find("atelier"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find(shown_file), std::string::npos) << refusal;
  // The refusal comes before the URL is copied, so none is set.
  EXPECT_FALSE(unknown.url);

  SendOptions bad_storage;
  // The accented letter is spelled as its two UTF-8 bytes, to match the section name in the
  // configuration text.
  bad_storage.host_name = "cass\xc3\xa9";
  refusal = settle_named_targets(file, print, bad_storage);
  EXPECT_TRUE(refusal.starts_with("--send: ")) << refusal;
  EXPECT_NE(refusal.find("usb/sub"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find(shown_file), std::string::npos) << refusal;

  // --storage goes over the file's: its storage is never used.
  SendOptions over;
  over.host_name = "cass\xc3\xa9";
  over.storage = "usb";
  over.storage_given = true;
  EXPECT_EQ(settle_named_targets(file, print, over), "");
  EXPECT_EQ(over.storage, "usb");
}

}  // namespace
}  // namespace front
