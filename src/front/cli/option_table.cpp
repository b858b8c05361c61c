/*
 * Holds the program's options as one constant table that serves both to look up a typed name and
 * to print the help. A row ties a name to its group, its help text and the take function that acts
 * on it; find_option gives the row for a name, and options_help lays the rows out in table order.
 * A row without take cannot be found, and a row without help is not printed. The rows of the three
 * values also point to a FieldOption with their kind and label.
 */
#include "front/cli/option_table.h"

#include <algorithm>
#include <array>

#include "front/cli/command_line_send.h"
#include "front/cli/generation_arguments.h"
#include "front/cli/print_arguments.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

// A help text made at compile time out of parts, so that the table stays
// constant and a name it quotes keeps its one home.
template <std::size_t... Sizes>
consteval auto joined(const char (&... parts)[Sizes]) {
  // Each of Sizes counts a literal's closing null, so one is taken off per part and one added back
  // for the whole. "ab" and "cde" have sizes 3 and 4: 7 - 2 + 1 makes 6, five letters and the
  // null, which the zeroed array already holds.
  std::array<char, (Sizes + ...) - sizeof...(Sizes) + 1> text{};
  std::size_t at = 0;
  ((std::copy_n(parts, Sizes - 1, text.data() + at), at += Sizes - 1), ...);
  return text;
}

// The table keeps a pointer into this array, so it must be a named constant that lasts as long as
// the table, not a temporary.
constexpr auto output_help = joined("fichier à écrire au lieu de "_latin1, default_output_name,
                                    "\n(\"-\" : la sortie standard)");

// Rows point to these by address, hence named constants. The label is the wording that refusals
// show.
constexpr FieldOption calibration_field{FieldKind::calibration, "calibrage plateau"};
constexpr FieldOption temperature_field{FieldKind::temperature,
                                        "température de chauffe"_latin1};
constexpr FieldOption speed_field{FieldKind::speed, "vitesse d'impression"};

std::string take_help(const Option&, const std::string_view*, OptionParse& parse) {
  // end fixes the action, so -h also works on a line whose values are not all there.
  parse.end(CommandLine::Action::help);
  return {};
}

std::string take_version(const Option&, const std::string_view*, OptionParse& parse) {
  parse.end(CommandLine::Action::version);
  return {};
}

using enum OptionGroup;

// In the order of --help. A new option is one row here and its take.
constexpr Option options[] = {
    {.name = "--calibration", .value_name = "MM", .group = generation, .take = take_field,
     .help = "calibrage plateau en mm, de -40 à 200\n(chiffres, \"-\", \".\")"_latin1,
     .field = &calibration_field},
    {.name = "--temperature", .value_name = "°C"_latin1, .group = generation,
     .take = take_field,
     .help = "température de chauffe en °C, de 170 à 270 (chiffres)"_latin1,
     .field = &temperature_field},
    {.name = "--speed", .value_name = "MM/MIN", .group = generation, .take = take_field,
     .help = "vitesse d'impression en mm/min, de 80 à 600 (chiffres)"_latin1,
     .field = &speed_field},
    {.name = "--output", .value_name = "FICHIER", .group = generation, .take = take_output,
     .help = output_help.data()},
    {.name = "--json", .group = generation, .take = take_json,
     .help = "donne aussi les chiffres de l'impression en JSON\nsur la sortie standard"},
    {.name = "--dry-run", .group = generation, .take = take_dry_run,
     .help = "calcule la durée, le filament et la hauteur de\n"
             "l'impression sans écrire de fichier"_latin1},
    // For the benchmark, to measure what the summary costs.
    {.name = "--no-summary", .group = generation, .take = take_no_summary},

    {.name = "--print", .value_name = "PORT|NOM", .group = printing, .take = take_print,
     .help = "imprime le fichier sur l'imprimante branchée à PORT\n"
             "(/dev/ttyUSB0, COM3; auto: le seul port trouvé)\n"
             "ou sur l'imprimante NOM du fichier de configuration"_latin1},
    {.name = "--baud", .value_name = "N", .group = printing, .take = take_baud,
     .help = "vitesse du port, 115200 par défaut (souvent 250000)"_latin1},
    {.name = "--rx-buffer", .value_name = "OCTETS", .group = printing, .take = take_rx_buffer,
     .help = "tampon de réception de la carte, 128 par défaut:\n"
             "les lignes en vol restent en dessous"_latin1},
    // Printing's with --print, the sending's without (its second row).
    {.name = "--from", .value_name = "FICHIER", .group = printing, .take = take_from,
     .help = "avec --print: imprime ce fichier G-code, sans en générer"_latin1},
    {.name = "--log", .value_name = "FICHIER", .group = printing, .take = take_log,
     .help = "avec --print: note tout l'échange avec l'imprimante"_latin1},
    {.name = "--ports", .group = printing, .take = take_ports,
     .help = "liste les ports série trouvés, chacun avec les\n"
             "imprimantes du fichier de configuration qui le nomment"_latin1},

    {.name = "--send", .value_name = "URL|NOM", .group = sending, .take = take_send,
     .help = "envoie ensuite le fichier à l'hôte d'impression URL\n"
             "(OctoPrint, Moonraker ou PrusaLink; http:// ou https://)\n"
             "ou à l'hôte NOM du fichier de configuration;\n"
             "sans les trois valeurs, le formulaire les demande"_latin1},
    {.name = "--from", .value_name = "FICHIER", .group = sending, .take = take_from,
     .help = "envoie ce fichier-là au lieu d'en générer un"_latin1},
    {.name = "--start", .group = sending, .take = take_start,
     .help = "lance aussi l'impression"},
    {.name = "--host-kind", .value_name = "GENRE", .group = sending, .take = take_host_kind,
     .help = "octoprint, moonraker ou prusalink (sinon, demandé à l'hôte)"_latin1},
    {.name = "--storage", .value_name = "NOM", .group = sending, .take = take_storage,
     .help = "stockage PrusaLink (usb par défaut)"_latin1},
    {.name = "--api-key-file", .value_name = "FICHIER", .group = sending,
     .take = take_api_key_file,
     .help = "la clé d'API (lisible par vous seul), sinon\n"
             "la variable d'environnement VISOR_API_KEY"_latin1},
    {.name = "--cacert", .value_name = "FICHIER", .group = sending, .take = take_cacert,
     .help = "certificat propre à l'hôte, accepté pour HTTPS"_latin1},
    // For the tests: how long nothing may move before the sending gives up.
    {.name = "--stall-seconds", .value_name = "SECONDES", .group = sending,
     .take = take_stall_seconds},

    {.name = "--help", .short_name = "-h", .group = program, .take = take_help,
     .help = "affiche cette aide"},
    {.name = "--version", .short_name = "-V", .group = program, .take = take_version,
     .help = "affiche la version et la licence"},
    // Not an option: the end of them, read before the table is.
    {.name = "--", .group = program, .help = "termine les options"},
};

// Where the help of every option starts.
constexpr std::size_t help_column = 24;

}  // namespace

// The span views a static array, so callers may keep it.
std::span<const Option> all_options() { return options; }

const Option* find_option(std::string_view name) {
  // The full name must match, and the first row wins: "--from" has two rows and gives printing's,
  // but both share take_from. The test of take skips the "--" row. The test for an empty short
  // name keeps an empty argument from matching a row that has none.
  for (const Option& option : options)
    if (option.take && (name == option.name || (!option.short_name.empty() &&
                                                name == option.short_name)))
      return &option;
  return nullptr;
}

std::string options_help() {
  std::string lines;
  for (const Option& option : options) {
    // --no-summary and --stall-seconds have no help: they are accepted but not listed.
    if (!option.help) continue;
    std::string line(2, ' ');
    if (!option.short_name.empty()) line.append(option.short_name).append(", ");
    line.append(option.name);
    if (option.takes_value()) line.append(" ").append(option.value_name);
    // Pads to the help column with at least two spaces. "  --speed MM/MIN" is 16 characters and
    // gets 8; "  --api-key-file FICHIER" is 24, so its help starts at 26. Comparing first also
    // keeps the unsigned subtraction from wrapping. Size stands for width because a Latin-1
    // character is one byte.
    line.append(line.size() + 2 <= help_column ? help_column - line.size() : 2, ' ');
    for (std::string_view help = option.help;;) {
      std::size_t end = help.find('\n');
      line += help.substr(0, end);
      line += '\n';
      // This must come before the step below: npos + 1 wraps to 0, nothing would be removed and
      // the loop would not end.
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      // Further lines start at the help column itself, even under a name that pushed its first
      // line beyond it.
      line.append(help_column, ' ');
    }
    lines += line;
  }
  return lines;
}

}  // namespace front
