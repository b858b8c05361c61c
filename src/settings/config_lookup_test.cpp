/*
 * Runs the lookups on a configuration parsed from text, so the entries are built the way a real
 * file would build them. The tests follow a value taken as it is, a name that is found and a name
 * that is refused, then go the other way, from a serial port to the printers that use it. Messages
 * are converted to UTF-8 before they are compared with the literals.
 */
#include "settings/config_lookup.h"

#include <gtest/gtest.h>

#include "platform/display_text.h"
#include "settings/config_parser.h"

namespace {

std::string readable(const std::string& message) { return platform::display_as_utf8(message); }

// "atelier" and "double" share a port, so that one port can lead to two names. "salle" gives no
// baud and uses a by-id path, which the device comparison needs.
settings::Config sample_config() {
  settings::ConfigParse parse = settings::parse_config(
      "[printer atelier]\nport = /dev/ttyUSB0\nbaud = 250000\n"
      "[printer salle]\nport = /dev/serial/by-id/usb-salle\n"
      "[printer double]\nport = /dev/ttyUSB0\n"
      "[host bureau]\nurl = http://bureau.local\n",
      "~/.config/visor-gcode/config", "/home/ana");
  EXPECT_TRUE(parse.config) << readable(parse.error);
  // A failed EXPECT_TRUE doesn't leave the function, so value_or avoids reading an empty optional
  // after a failed parse.
  return parse.config.value_or(settings::Config{});
}

TEST(ConfigLookup, PrintTakesAPortAsItIsAndANameFromTheFile) {
  const settings::Config config = sample_config();
  settings::PrinterChoice port = settings::choose_printer(config, "/dev/ttyACM0");
  EXPECT_EQ(port.port, "/dev/ttyACM0");
  EXPECT_FALSE(port.baud);
  EXPECT_FALSE(port.entry);
  EXPECT_TRUE(port.error.empty());
  // "auto" stays the only port found, even beside a file.
  EXPECT_EQ(settings::choose_printer(config, "auto").port, "auto");
  settings::PrinterChoice named = settings::choose_printer(config, "atelier");
  EXPECT_EQ(named.port, "/dev/ttyUSB0");
  EXPECT_EQ(named.baud, 250000);
  ASSERT_TRUE(named.entry);
  EXPECT_EQ(named.entry->name, "atelier");
  // Without a baud line the optional stays empty; no default rate is filled in.
  EXPECT_FALSE(settings::choose_printer(config, "salle").baud);
  // Printers and hosts are searched apart: "bureau" exists, but only as a host.
  EXPECT_EQ(settings::find_printer(config, "bureau"), nullptr);
}

TEST(ConfigLookup, SendTakesAUrlAsItIsAndANameFromTheFile) {
  const settings::Config config = sample_config();
  settings::HostChoice url = settings::choose_host(config, "http://octopi.local");
  EXPECT_TRUE(url.is_url);
  EXPECT_FALSE(url.entry);
  EXPECT_TRUE(url.error.empty());
  settings::HostChoice named = settings::choose_host(config, "bureau");
  EXPECT_FALSE(named.is_url);
  ASSERT_TRUE(named.entry);
  EXPECT_EQ(named.entry->url.shown(), "http://bureau.local");
  EXPECT_EQ(settings::find_host(config, "atelier"), nullptr);
}

TEST(ConfigLookup, AnUnknownNameIsRefusedNamingTheFile) {
  settings::Config found = sample_config();
  settings::Config missing;
  // The path is known but |file_found| keeps its default, which the expected "n'existe pas" needs
  // to be false. |nowhere| has no path either.
  missing.shown_file = "~/.config/visor-gcode/config";
  settings::Config nowhere;
  struct Case {
    const char* what;
    const settings::Config* config;
    bool print;
    const char* message;
  };
  const Case cases[] = {
      {"not in the file", &found, true,
       "--print: \"atelie\" n'est ni un port (auto, /dev/ttyUSB0, COM3) ni un nom de "
       "~/.config/visor-gcode/config (aucune section [printer atelie])"},
      {"a host's name for a printer", &found, true,
       "--print: \"bureau\" n'est ni un port (auto, /dev/ttyUSB0, COM3) ni un nom de "
       "~/.config/visor-gcode/config (aucune section [printer bureau])"},
      {"no file", &missing, false,
       "--send: \"atelie\" n'est ni une adresse (http://...) ni un nom connu: "
       "~/.config/visor-gcode/config n'existe pas"},
      {"no place for a file", &nowhere, false,
       "--send: \"atelie\" n'est ni une adresse (http://...) ni un nom connu: aucun fichier "
       "de configuration (le dossier personnel n'est pas connu)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name asked for depends on the case's label: a --print case starting with "a host" looks
    // up "bureau", the others the misspelt "atelie". Rewording that label changes what is tested.
    const char* name = c.print && std::string(c.what).starts_with("a host") ? "bureau" : "atelie";
    std::string error = c.print ? settings::choose_printer(*c.config, name).error
                                : settings::choose_host(*c.config, name).error;
    EXPECT_EQ(readable(error), c.message);
  }
}

TEST(ConfigLookup, PortsShowTheirPrintersByPathOrDevice) {
  const settings::Config config = sample_config();
  using Names = std::vector<std::string>;
  EXPECT_EQ(settings::printers_at_port(config, {"/dev/ttyUSB0", ""}),
            (Names{"atelier", "double"}));
  EXPECT_EQ(settings::printers_at_port(config, {"/dev/serial/by-id/usb-salle", "/dev/ttyACM0"}),
            (Names{"salle"}));
  // The by-id path matches no entry here; the two names come from the device alone, in the file's
  // order.
  EXPECT_EQ(settings::printers_at_port(config, {"/dev/serial/by-id/usb-x", "/dev/ttyUSB0"}),
            (Names{"atelier", "double"}));
  EXPECT_EQ(settings::printers_at_port(config, {"/dev/ttyACM0", ""}), Names{});
}

}  // namespace
