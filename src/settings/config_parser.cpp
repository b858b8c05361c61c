/*
 * Turns the text of a configuration file into a Config, or into one French message that gives the
 * line at fault. Parser::parse cuts the text into lines; read_line passes headers to open_section
 * and settings to printer_setting or host_setting, which fill the entry added last to |config_|.
 * |section_| is the section being read and moves to |closed_| once its required key is there. In
 * these helpers an empty string means success, and the first other one ends the parse. A Parser
 * serves for one parse, since the result is moved out of it.
 */
#include "settings/config_parser.h"

#include <charconv>
#include <map>
#include <vector>

#include "platform/display_text.h"
#include "platform/serial/serial_rates.h"
#include "settings/target_names.h"
#include "text/latin1_literal.h"

namespace settings {

namespace {

constexpr std::string_view blanks = " \t";

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(blanks);
  // A text of blanks alone gives npos, which substr would answer with an exception. The view
  // returned points into |text| and lives no longer than it does.
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += platform::shown_name(text);
  out += '"';
  return out;
}

enum class SectionKind { printer, host };

struct Section {
  SectionKind kind;
  std::string name;
  int line;
  // The line of each accepted key, for the duplicate message and for the check that the required
  // key is there. std::less<> allows a search by string_view without building a string.
  std::map<std::string, int, std::less<>> key_lines;
};

std::string section_shown(const Section& section) {
  return std::string(section.kind == SectionKind::printer ? "[printer " : "[host ") +
         platform::shown_name(section.name) + "]";
}

// Both styles are accepted whatever the platform. "C:a.pem" is not absolute, as it depends on the
// drive's current folder, so a separator must follow the colon.
bool is_absolute(std::string_view path) {
  if (path.starts_with("/") || path.starts_with("\\")) return true;
  // C:\ or C:/
  return path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') ||
                              (path[0] >= 'a' && path[0] <= 'z')) &&
         path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

// "key", "api-key" and the ways one may spell them (API_KEY, apikey).
bool names_a_key(std::string_view key) {
  // Dropping "_" and "-" and lowering the letters brings the spellings together: "API_KEY" becomes
  // "apikey" and is caught, while "api-key-file" becomes "apikeyfile" and passes.
  std::string word;
  for (char c : key) {
    if (c == '_' || c == '-') continue;
    word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return word == "key" || word == "apikey";
}

class Parser {
 public:
  Parser(const std::string& shown_file, const std::optional<std::string>& home)
      : shown_file_(shown_file), home_(home) {
    config_.shown_file = shown_file;
    config_.file_found = true;
  }

  ConfigParse parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a Windows editor's mark
    int line_number = 0;
    while (!text.empty()) {
      ++line_number;
      // On a last line without a line feed |end| is npos: substr then takes all that is left, and
      // the text is emptied so that the loop ends.
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      // The carriage return must go before read_line, which would refuse it as a control
      // character; trimmed removes only spaces and tabs.
      if (line.ends_with('\r')) line.remove_suffix(1);
      // The fault may belong to the section before the header just read. |failed_section_line_| is
      // then set and replaces the current line; lines count from 1, so 0 can mean unset.
      if (std::string why = read_line(trimmed(line), line_number); !why.empty())
        return refused(failed_section_line_ != 0 ? failed_section_line_ : line_number, why);
    }
    // No header follows the last section, so its required key is checked here. On failure
    // close_section leaves |section_| in place, which is why its line can still be read.
    if (std::string why = close_section(); !why.empty()) return refused(section_->line, why);
    return {std::move(config_), {}};
  }

 private:
  ConfigParse refused(int line_number, const std::string& why) const {
    return {std::nullopt, platform::shown_name(shown_file_) + ", ligne " +
                              std::to_string(line_number) + ": " + why};
  }

  std::string read_line(std::string_view line, int line_number) {
    // Read as unsigned, since accented letters would be negative where char is signed and would
    // fall below 0x20. The test runs before the comment test, so it covers comments too.
    for (unsigned char c : line)
      if ((c < 0x20 && c != '\t') || c == 0x7F) return "caractère de contrôle dans la ligne"_latin1;
    if (line.empty() || line.starts_with("#")) return {};
    if (line.starts_with("[")) return open_section(line, line_number);
    // Only the first "=" separates: "port = /dev/a=b" gives the key "port" and the value
    // "/dev/a=b".
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      return "\"=\" manquant: un réglage s'écrit \"clé = valeur\", une section "
             "[printer NOM] ou [host NOM]"_latin1;
    std::string_view key = trimmed(line.substr(0, equals));
    std::string_view value = trimmed(line.substr(equals + 1));
    if (key.empty()) return "clé manquante avant \"=\""_latin1;
    // Never shown: the value would be the key itself.
    if (names_a_key(key))
      return "clé "_latin1 + quoted(key) +
             " refusée: ce fichier ne contient jamais de clé d'API, seulement le chemin du "
             "fichier qui la contient (api-key-file = CHEMIN); retirez cette ligne"_latin1;
    // Comes after the test for a key, so that "key = ..." above the first section is told that the
    // file holds no keys, not that it lacks a section.
    if (!section_)
      return "clé "_latin1 + quoted(key) +
             " hors de toute section: placez-la sous [printer NOM] ou [host NOM]";
    if (auto seen = section_->key_lines.find(key); seen != section_->key_lines.end())
      return "clé "_latin1 + quoted(key) + " déjà donnée ligne "_latin1 +
             std::to_string(seen->second) + " dans " + section_shown(*section_);
    if (value.empty())
      return "valeur manquante après "_latin1 + quoted(std::string(key) + " =");
    std::string why = section_->kind == SectionKind::printer ? printer_setting(key, value)
                                                            : host_setting(key, value);
    // Recorded only once the value is accepted, so close_section can take a listed "port" or "url"
    // as properly set.
    if (why.empty()) section_->key_lines.emplace(std::string(key), line_number);
    return why;
  }

  std::string open_section(std::string_view line, int line_number) {
    // The section before is closed first, so what it lacks is reported ahead of a fault in this
    // header.
    if (std::string why = close_section(); !why.empty()) {
      // The section before lacks what it needs: that is said at its line.
      failed_section_line_ = section_->line;
      return why;
    }
    if (!line.ends_with("]")) return "\"]\" manquant à la fin de l'en-tête de section"_latin1;
    std::string_view inside = trimmed(line.substr(1, line.size() - 2));
    // "[ host   bureau ]" is first trimmed to "host   bureau", then cut at the first blank into
    // "host" and, trimmed again, "bureau". "[printer]" has no blank: the whole is the kind and the
    // name stays empty.
    std::size_t blank = inside.find_first_of(blanks);
    std::string_view kind_word = inside.substr(0, blank);
    std::string_view name =
        blank == std::string_view::npos ? std::string_view() : trimmed(inside.substr(blank));
    SectionKind kind;
    if (kind_word == "printer") kind = SectionKind::printer;
    else if (kind_word == "host") kind = SectionKind::host;
    else
      return "section [" + platform::shown_name(inside) +
             "] inconnue: les sections sont [printer NOM] et [host NOM]";
    if (name.empty())
      return kind == SectionKind::printer ? "[printer] sans nom: écrivez [printer NOM]"_latin1
                                          : "[host] sans nom: écrivez [host NOM]"_latin1;
    if (name.find_first_of(" \t[]") != std::string_view::npos)
      return "nom "_latin1 + quoted(name) + " refusé: un nom ne contient ni blanc ni crochet"_latin1;
    // --print and --send must read the name as a name.
    if (names_a_url(name))
      return "nom "_latin1 + quoted(name) +
             " refusé: il se lit comme une adresse (il contient ://); choisissez-en un autre"_latin1;
    if (names_a_port(name))
      return "nom "_latin1 + quoted(name) +
             " refusé: il se lit comme un port (auto, un chemin, COM3); choisissez-en un autre"_latin1;
    // close_section above has already moved the preceding section here, so the search covers them
    // all. The kind is compared too: a printer and a host may share a name.
    for (const Section& earlier : closed_)
      if (earlier.kind == kind && earlier.name == name)
        return section_shown(earlier) + " est déjà définie ligne "_latin1 +
               std::to_string(earlier.line);
    // |section_| and its entry are added together, because the setting functions write to back()
    // of the matching vector.
    section_ = Section{kind, std::string(name), line_number, {}};
    if (kind == SectionKind::printer) config_.printers.push_back({std::string(name), {}, {}});
    else config_.hosts.push_back({std::string(name), {}, {}, {}, {}, {}});
    return {};
  }

  // What a section needs, checked when the next one opens or the file ends.
  std::string close_section() {
    if (!section_) return {};
    const bool printer = section_->kind == SectionKind::printer;
    const char* needed = printer ? "port" : "url";
    if (!section_->key_lines.contains(needed))
      return section_shown(*section_) + " sans " + needed + ": ajoutez \"" + needed +
             " = ...\"";
    closed_.push_back(std::move(*section_));
    // Moving from the section leaves the optional engaged, so the reset is what says that no
    // section is open.
    section_.reset();
    return {};
  }

  std::string printer_setting(std::string_view key, std::string_view value) {
    PrinterEntry& printer = config_.printers.back();
    if (key == "port") {
      if (!names_a_port(value))
        return "port "_latin1 + quoted(value) +
               " refusé: un port est auto, un chemin (/dev/ttyUSB0) ou un nom comme COM3"_latin1;
      printer.port = std::string(value);
      return {};
    }
    if (key == "baud") {
      int baud = 0;
      // from_chars stops at the first character that isn't a digit, without an error: "115200bps"
      // gives 115200 with |end| on the "b". Hence the comparison with the end of the value. A
      // number too large for int, such as 99999999999, gives an error code instead.
      auto [end, code] = std::from_chars(value.data(), value.data() + value.size(), baud);
      if (code != std::errc() || end != value.data() + value.size() || baud <= 0)
        return "baud "_latin1 + quoted(value) +
               " n'est pas une vitesse (un nombre de bauds, par exemple 115200 ou 250000)";
      if (!platform::is_serial_baud(baud))
        return "baud "_latin1 + quoted(value) + " : aucun port série ne va à cette vitesse (de "_latin1 +
               std::to_string(platform::lowest_serial_baud) + " à "_latin1 +
               std::to_string(platform::highest_serial_baud) + " bauds)";
      printer.baud = baud;
      return {};
    }
    return unknown_key(key, "port, baud");
  }

  std::string host_setting(std::string_view key, std::string_view value) {
    HostEntry& host = config_.hosts.back();
    if (key == "url") {
      upload::HostUrlParse parse = upload::parse_host_url(value);
      if (!parse.url) return parse.error;
      host.url = *parse.url;
      return {};
    }
    if (key == "kind") {
      // An unknown word leaves the optional empty. Storing it before the test does no harm, as a
      // refusal drops the whole Config.
      host.kind = upload::kind_from_word(value);
      if (!host.kind)
        return "kind "_latin1 + quoted(value) + " inconnu: " + upload::known_kind_words();
      return {};
    }
    if (key == "storage") {
      host.storage = std::string(value);
      return {};
    }
    if (key == "api-key-file") return take_path(key, value, host.api_key_file);
    if (key == "cacert") return take_path(key, value, host.ca_file);
    return unknown_key(key, "url, kind, storage, api-key-file, cacert");
  }

  // Relative to what? The current folder changes from run to run.
  std::string take_path(std::string_view key, std::string_view value,
                        std::optional<std::string>& path) {
    if (value.starts_with("~/")) {
      if (!home_)
        return std::string(key) + ": " + quoted(value) +
               ": le dossier personnel n'est pas connu, ~/ ne peut être remplacé; "
               "donnez un chemin absolu"_latin1;
      // The separators ending the home are removed because substr(1) keeps the one after "~":
      // "/home/ana/" and "~/a.key" give "/home/ana/a.key".
      std::string home = *home_;
      while (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();
      path = home + std::string(value.substr(1));
      return {};
    }
    if (!is_absolute(value))
      return std::string(key) + ": " + quoted(value) +
             ": le chemin doit être absolu ou commencer par ~/"_latin1;
    path = std::string(value);
    return {};
  }

  std::string unknown_key(std::string_view key, const char* known) const {
    return "clé "_latin1 + quoted(key) + " inconnue dans " + section_shown(*section_) +
           " (clés: "_latin1 + known + ")";
  }

  // References to the arguments of parse_config, which outlive the temporary Parser made there. A
  // Parser kept longer would need its own copies.
  const std::string& shown_file_;
  const std::optional<std::string>& home_;
  Config config_;
  std::optional<Section> section_;
  std::vector<Section> closed_;
  int failed_section_line_ = 0;
};

}  // namespace

ConfigParse parse_config(std::string_view text, const std::string& shown_file,
                         const std::optional<std::string>& home) {
  return Parser(shown_file, home).parse(text);
}

}  // namespace settings
