/*
 * Checks parse_config through its result alone, on short texts given in place. One test reads a
 * complete file field by field; the others cover empty files, the exact form of a message, a table
 * of refusals, keys written into the file, escaping and the home folder. |shown_file| and |home|
 * are the usual arguments, and a test about another file name or home passes its own. Messages are
 * converted by readable() before any comparison.
 */
#include "settings/config_parser.h"

#include <gtest/gtest.h>

#include "platform/display_text.h"

namespace {

const std::string shown_file = "~/.config/visor-gcode/config";
const std::optional<std::string> home = "/home/ana";

// Messages arrive in ISO-8859-1 while the expected texts are UTF-8, so words such as "clé" would
// not match without this step.
std::string readable(const std::string& message) { return platform::display_as_utf8(message); }

TEST(ConfigParser, ReadsPrintersAndHostsWithCommentsBlanksAndWindowsLineEnds) {
  // Puts the accepted variations in one file: a byte order mark, an empty line, an indented
  // comment, blanks around a key, a value and a header's words, and one "\r\n" among plain line
  // feeds. A carriage return left on the baud line would be refused as a control character.
  const std::string text =
      "\xEF\xBB\xBF# mes machines\n"
      "\n"
      "[printer atelier]\n"
      "  port = /dev/serial/by-id/usb-1a86-port0  \n"
      "baud=250000\r\n"
      "\t# la deuxième\n"
      "[printer petite]\n"
      "port = auto\n"
      "[ host   bureau ]\n"
      "url = http://192.168.1.20:8080/octoprint/\n"
      "kind = octoprint\n"
      "storage = sdcard\n"
      "api-key-file = ~/.config/visor-gcode/bureau.key\n"
      "cacert = /etc/ssl/bureau#1.pem\n"
      "[host salle]\n"
      "url = https://salle.local";  // no final line end
  settings::ConfigParse parse = settings::parse_config(text, shown_file, home);
  // ASSERT rather than EXPECT, since the next line dereferences the optional. The sizes below are
  // asserted for the same reason, before the entries are indexed.
  ASSERT_TRUE(parse.config) << readable(parse.error);
  const settings::Config& config = *parse.config;
  EXPECT_TRUE(config.file_found);
  EXPECT_EQ(config.shown_file, shown_file);
  ASSERT_EQ(config.printers.size(), 2u);
  EXPECT_EQ(config.printers[0].name, "atelier");
  EXPECT_EQ(config.printers[0].port, "/dev/serial/by-id/usb-1a86-port0");
  EXPECT_EQ(config.printers[0].baud, 250000);
  EXPECT_EQ(config.printers[1].port, "auto");
  EXPECT_FALSE(config.printers[1].baud);
  ASSERT_EQ(config.hosts.size(), 2u);
  const settings::HostEntry& bureau = config.hosts[0];
  EXPECT_EQ(bureau.name, "bureau");
  // The slash that ends the URL in the file is gone from the form shown.
  EXPECT_EQ(bureau.url.shown(), "http://192.168.1.20:8080/octoprint");
  EXPECT_EQ(bureau.kind, upload::kind_from_word("octoprint"));
  EXPECT_EQ(bureau.storage, "sdcard");
  // "~" has been replaced by |home|; the entry holds the full path and not the text of the file.
  EXPECT_EQ(bureau.api_key_file, "/home/ana/.config/visor-gcode/bureau.key");
  EXPECT_EQ(bureau.ca_file, "/etc/ssl/bureau#1.pem");  // "#" starts a comment only at the start
  const settings::HostEntry& salle = config.hosts[1];
  EXPECT_TRUE(salle.url.https);
  // This section gives only its URL: settings left out stay empty, so a caller can tell them from
  // given ones.
  EXPECT_FALSE(salle.kind);
  EXPECT_FALSE(salle.storage);
  EXPECT_FALSE(salle.api_key_file);
  EXPECT_FALSE(salle.ca_file);
}

// The required keys belong to sections, so a file without one lacks nothing and is accepted.
TEST(ConfigParser, AnEmptyFileIsAnEmptyConfiguration) {
  for (const char* text : {"", "\n\n", "# rien encore\n"}) {
    settings::ConfigParse parse = settings::parse_config(text, shown_file, home);
    ASSERT_TRUE(parse.config) << readable(parse.error);
    EXPECT_TRUE(parse.config->printers.empty());
    EXPECT_TRUE(parse.config->hosts.empty());
  }
}

TEST(ConfigParser, NamesTheFileTheLineAndWhatIsWrong) {
  EXPECT_EQ(readable(settings::parse_config("# atelier\n\n[printer atelier]\nprot = /dev/ttyUSB0\n",
                                            shown_file, home)
                         .error),
            "~/.config/visor-gcode/config, ligne 4: clé \"prot\" inconnue dans [printer "
            "atelier] (clés: port, baud)");
}

TEST(ConfigParser, RefusesTheWholeFileAtTheFirstError) {
  struct Case {
    const char* what;
    const char* text;
    int line;
    const char* says;  // a part of the message after "ligne N: "
  };
  const Case cases[] = {
      {"unknown section", "[imprimante atelier]\nport = auto\n", 1,
       "section [imprimante atelier] inconnue"},
      {"section without its bracket", "[printer atelier\n", 1, "\"]\" manquant"},
      {"section without a name", "[printer]\n", 1, "[printer] sans nom"},
      {"name with a blank", "[host le bureau]\nurl = http://a\n", 1,
       "nom \"le bureau\" refusé"},
      {"name read as a port", "[printer COM3]\nport = COM3\n", 1,
       "nom \"COM3\" refusé: il se lit comme un port"},
      {"name read as a path", "[printer usb/0]\nport = auto\n", 1, "se lit comme un port"},
      {"name read as auto", "[printer auto]\nport = auto\n", 1, "se lit comme un port"},
      {"name read as a URL", "[host http://x]\nurl = http://x\n", 1,
       "nom \"http://x\" refusé: il se lit comme une adresse"},
      {"duplicate printer", "[printer a]\nport = auto\n\n[printer a]\nport = COM1\n", 4,
       "[printer a] est déjà définie ligne 1"},
      {"a host may share a printer's name", "[printer a]\nport = auto\n[host a]\nurl = http\n", 4,
       "adresse d'hôte \"http\" refusée"},
      {"duplicate key", "[printer a]\nport = auto\nbaud = 9600\nport = COM2\n", 4,
       "clé \"port\" déjà donnée ligne 2 dans [printer a]"},
      {"key outside a section", "# x\nport = auto\n[printer a]\n", 2,
       "clé \"port\" hors de toute section"},
      {"missing =", "[printer a]\nport auto\n", 2, "\"=\" manquant"},
      {"missing key", "[printer a]\n= auto\n", 2, "clé manquante avant \"=\""},
      {"missing value", "[printer a]\nport =\n", 2, "valeur manquante après \"port =\""},
      {"unknown host key", "[host a]\nurl = http://a\nuser = ana\n", 3,
       "clé \"user\" inconnue dans [host a] (clés: url, kind, storage, api-key-file, cacert)"},
      {"a printer's key in a host", "[host a]\nurl = http://a\nbaud = 9600\n", 3,
       "clé \"baud\" inconnue dans [host a]"},
      {"letters for a baud", "[printer a]\nport = auto\nbaud = vite\n", 3,
       "baud \"vite\" n'est pas une vitesse"},
      {"baud with a unit", "[printer a]\nport = auto\nbaud = 115200bps\n", 3,
       "n'est pas une vitesse"},
      {"baud of zero", "[printer a]\nport = auto\nbaud = 0\n", 3, "n'est pas une vitesse"},
      {"negative baud", "[printer a]\nport = auto\nbaud = -9600\n", 3, "n'est pas une vitesse"},
      {"baud too large", "[printer a]\nport = auto\nbaud = 99999999999\n", 3,
       "n'est pas une vitesse"},
      {"baud no line runs at", "[printer a]\nport = auto\nbaud = 2147483647\n", 3,
       "baud \"2147483647\" : aucun port série ne va à cette vitesse (de 300 à 4000000 bauds)"},
      {"baud too slow", "[printer a]\nport = auto\nbaud = 110\n", 3, "(de 300 à 4000000 bauds)"},
      {"port that is a name", "[printer a]\nport = atelier\n", 2,
       "port \"atelier\" refusé"},
      {"printer without a port", "[printer a]\nbaud = 9600\n[host b]\nurl = http://b\n", 1,
       "[printer a] sans port"},
      {"host without a URL at the end", "[printer a]\nport = auto\n\n[host b]\nkind = moonraker\n",
       4, "[host b] sans url"},
      {"bad URL", "[host a]\nurl = ftp://a\n", 2, "adresse d'hôte \"ftp://a\" refusée"},
      {"bad kind", "[host a]\nurl = http://a\nkind = klipper\n", 3,
       "kind \"klipper\" inconnu: octoprint, moonraker ou prusalink"},
      {"relative key file", "[host a]\nurl = http://a\napi-key-file = cle.txt\n", 3,
       "api-key-file: \"cle.txt\": le chemin doit être absolu"},
      {"relative certificate", "[host a]\nurl = http://a\ncacert = ./ca.pem\n", 3,
       "cacert: \"./ca.pem\": le chemin doit être absolu"},
      {"control character", "[printer a]\nport = /dev/tty\x1b[2J\n", 2,
       "caractère de contrôle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings::ConfigParse parse = settings::parse_config(c.text, shown_file, home);
    // A refusal gives no configuration at all, even when the sections before the fault were
    // complete.
    EXPECT_FALSE(parse.config);
    const std::string start = shown_file + ", ligne " + std::to_string(c.line) + ": ";
    const std::string message = readable(parse.error);
    EXPECT_TRUE(message.starts_with(start)) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

TEST(ConfigParser, RefusesAKeyInTheFileWithoutShowingIt) {
  // The key is tried in a host, above the first section, in a printer without blanks around "=",
  // and spelt API_KEY. The second text would also fail for lack of a section, but the message
  // about keys must win.
  for (const char* text : {"[host a]\nurl = http://a\napi-key = S3CR3T\n",
                           "key = S3CR3T\n", "[printer p]\nport = auto\n  key=S3CR3T\n",
                           "[host a]\nurl = http://a\nAPI_KEY = S3CR3T\n"}) {
    SCOPED_TRACE(text);
    settings::ConfigParse parse = settings::parse_config(text, shown_file, home);
    EXPECT_FALSE(parse.config);
    const std::string message = readable(parse.error);
    EXPECT_NE(message.find("ne contient jamais de clé d'API"), std::string::npos) << message;
    EXPECT_NE(message.find("api-key-file"), std::string::npos) << message;
    // The name of the key may be quoted in the message, but its value must not appear anywhere in
    // it.
    EXPECT_EQ(message.find("S3CR3T"), std::string::npos) << message;
  }
}

TEST(ConfigParser, ShowsTheFileAndTheValuesEscaped) {
  settings::ConfigParse parse =
      settings::parse_config("[printer a]\nport = auto\nbaud = \xff\n", "/tmp/c\nf", home);
  EXPECT_EQ(readable(parse.error),
            "/tmp/c\\x0Af, ligne 3: baud \"\\xFF\" n'est pas une vitesse (un nombre de bauds, "
            "par exemple 115200 ou 250000)");
}

TEST(ConfigParser, TakesTildeOnlyWhenTheHomeIsKnown) {
  const char* text = "[host a]\nurl = http://a\napi-key-file = ~/a.key\n";
  // This home ends with a slash, unlike the shared one, and the joined path must still have a
  // single slash before "a.key".
  settings::ConfigParse known = settings::parse_config(text, shown_file, "/home/ana/");
  ASSERT_TRUE(known.config) << readable(known.error);
  EXPECT_EQ(known.config->hosts[0].api_key_file, "/home/ana/a.key");
  // Without a home the line is refused, rather than keeping a path that starts with a literal "~".
  settings::ConfigParse unknown = settings::parse_config(text, shown_file, std::nullopt);
  EXPECT_FALSE(unknown.config);
  EXPECT_NE(readable(unknown.error).find("ligne 3: api-key-file: \"~/a.key\": le dossier personnel"),
            std::string::npos)
      << readable(unknown.error);
  // An absolute path needs no home, so nullopt is no obstacle here. The drive form is accepted
  // whatever system runs the test.
  settings::ConfigParse windows = settings::parse_config(
      "[host a]\nurl = http://a\ncacert = C:\\certs\\a.pem\n", shown_file, std::nullopt);
  ASSERT_TRUE(windows.config) << readable(windows.error);
  EXPECT_EQ(windows.config->hosts[0].ca_file, "C:\\certs\\a.pem");
}

}  // namespace
