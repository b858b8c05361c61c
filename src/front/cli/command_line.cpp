#include "front/cli/command_line.h"

#include <string_view>

#include "front/cli/command_line_send.h"
#include "front/cli/generation_arguments.h"
#include "front/cli/option_table.h"
#include "front/cli/print_arguments.h"
#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

std::string config_file_line(const std::optional<settings::ConfigPlace>& place) {
  if (!place)
    return "NOM : une section du fichier de configuration (ici aucun : ni XDG_CONFIG_HOME "
           "ni HOME)\n";
  return "NOM : une section [printer NOM] ou [host NOM] de " + platform::shown_name(place->shown) +
         "\n";
}

}  // namespace

// Put together when asked, not before main: nothing may run out of memory
// where it could not be reported.
std::string usage_text(const std::optional<settings::ConfigPlace>& config_place) {
  return std::string(
    "Utilisation : visor-gcode\n"
    "         ou : visor-gcode --calibration MM --temperature °C --speed MM/MIN\n"
    "                          [--output FICHIER] [--json] [--dry-run]\n"
    "                          [--print PORT|NOM]\n"
    "         ou : visor-gcode --print PORT|NOM [--baud N] --from FICHIER\n"
    "         ou : visor-gcode [les trois valeurs] --send URL|NOM [--from FICHIER]\n"
    "                          [--start]\n"
    "         ou : visor-gcode --ports\n"
    "         ou : visor-gcode -h | --help | -V | --version\n"
    "\n"
    "Sans argument, le formulaire plein écran demande les trois valeurs.\n"
    "Avec les trois options, le fichier G-code est écrit directement\n"
    "("_latin1) + default_output_name + " dans le répertoire courant, sauf --output).\n"
    "Suivent la durée estimée de l'impression (sans la chauffe), le\n"
    "filament et la hauteur.\n"
    "\n"
    "Options :\n"_latin1 +
    options_help() + "\n" + config_file_line(config_place) +
    "\n"
    "Exemples :\n"
    "  visor-gcode --calibration 0 --temperature 200 --speed 230\n"
    "      écrit rodeza0.g pour 0 mm, 200 °C et 230 mm/min\n"
    "  visor-gcode --calibration 0 --temperature 200 --speed 600 --dry-run\n"
    "      donne la durée et le filament à 600 mm/min, sans écrire de fichier\n"
    "\n"
    "Codes de retour :\n"
    "  0  le fichier est écrit (ou, avec --dry-run, le résumé affiché ;\n"
    "     avec --print, imprimé ; avec --send, envoyé)\n"
    "  1  le fichier n'a pas pu être écrit, ni imprimé ou envoyé ; la raison est donnée\n"
    "  2  ligne de commande refusée\n"
    "  3  impression annulée par la touche de l'écran d'impression\n"
    "  4  avec --send --start : fichier envoyé, mais l'hôte n'a pas lancé l'impression\n"
    "  130  arrêté par Ctrl-C (SIGINT) ; une impression est annulée et l'imprimante\n"
    "       coupée\n"
    "  143  arrêté par SIGTERM, de même\n"_latin1;
}

namespace {

std::string stray_argument(std::string_view argument) {
  return "visor-gcode: argument en trop \"" + platform::shown_name(argument) +
         "\" (voir visor-gcode --help)";
}

// Only the name: what follows "=" may be a key typed after a wrong name.
std::string unknown_option(std::string_view argument) {
  return "visor-gcode: option inconnue \"" +
         platform::shown_name(argument.substr(0, argument.find('='))) +
         "\" (voir visor-gcode --help)";
}

// An option where its value should be: a value forgotten, most likely
// ("--output --dry-run" would write a file of that name).
std::string option_for_value(const Option& option, std::string_view value) {
  std::string refusal = "visor-gcode: " + std::string(option.name) +
                        " demande une valeur, pas l'option \"" + platform::shown_name(value) +
                        "\"";
  if (option.takes_file_name())
    refusal += " (pour un fichier de ce nom: " + platform::shown_name("./" + std::string(value)) +
               ")";
  return refusal;
}

// The same option twice is taken when it says the same thing twice.
std::string given_again(const Option& option, std::string_view value, OptionParse& parse) {
  for (const auto& [name, earlier] : parse.given) {
    if (name != option.name) continue;
    if (earlier == value) return {};
    return "visor-gcode: " + std::string(option.name) +
           " est donné deux fois, avec deux valeurs: \""_latin1 +
           platform::shown_name(earlier) + "\" puis \"" + platform::shown_name(value) + "\"";
  }
  parse.given.emplace_back(option.name, value);
  return {};
}

CommandLine refuse(std::string message) {
  CommandLine refused;
  refused.action = CommandLine::Action::refuse;
  refused.error = std::move(message);
  return refused;
}

// Reads the option at |at|, and the next argument too when that is its
// value; |at| moves past them. Returns printing's refusal, which ends the
// line at once; any other refusal ends it after its last argument, as
// --help does.
std::string read_option(const std::vector<std::string>& arguments, std::size_t& at,
                        OptionParse& parse) {
  std::string_view argument = arguments[at++];
  std::string_view name = argument;
  std::string_view value;
  bool has_value = false;
  if (auto equals = argument.find('=');
      argument.starts_with("--") && equals != std::string_view::npos) {
    name = argument.substr(0, equals);
    value = argument.substr(equals + 1);
    has_value = true;
  }
  const Option* option = find_option(name);
  if (!option) {
    parse.others_given = true;
    parse.end(CommandLine::Action::refuse, unknown_option(argument));
    return {};
  }
  if (option->group != OptionGroup::printing) parse.others_given = true;
  std::string refusal;
  // --help=x is no --help either, as -h and -V are known whole only.
  if (!option->takes_value() && has_value) {
    refusal = "visor-gcode: " + std::string(name) + " ne prend pas de valeur";
  } else {
    if (option->takes_value() && !has_value && at < arguments.size()) {
      value = arguments[at++];
      has_value = true;
    }
    // The value is taken out of the line either way: no option hides in
    // another one's value.
    if (has_value && names_an_option(value)) refusal = option_for_value(*option, value);
    if (refusal.empty() && has_value) refusal = given_again(*option, value, parse);
    if (refusal.empty()) refusal = option->take(*option, has_value ? &value : nullptr, parse);
  }
  if (refusal.empty() || option->group == OptionGroup::printing) return refusal;
  parse.end(CommandLine::Action::refuse, std::move(refusal));
  return {};
}

// The checks that need the whole line.
CommandLine settled(OptionParse& parse) {
  CommandLine& command = parse.command;
  if (std::string refusal = settle_from(parse); !refusal.empty())
    return refuse(std::move(refusal));
  if (std::string conflict = printing_conflict(parse); !conflict.empty())
    return refuse(std::move(conflict));
  if (parse.ending == CommandLine::Action::refuse) return refuse(std::move(parse.ending_refusal));
  if (parse.ending) {
    command.action = *parse.ending;
    return command;
  }
  if (command.print.list_ports) command.action = CommandLine::Action::list_ports;
  if (command.print.from_given) command.action = CommandLine::Action::print_file;
  // Printing's options alone: its mode, or the form before the print.
  if (!parse.others_given) return command;
  command.action = CommandLine::Action::generate;

  // Without --print or --send, --from has nothing to do with the file.
  if (command.from_path && !command.send.given())
    return refuse("visor-gcode: --from va avec --print PORT ou --send URL");
  if (no_field_given(parse) && settle_without_values(command)) {
    if (std::string conflict = send_conflict(command); !conflict.empty())
      return refuse(std::move(conflict));
    return command;
  }
  if (std::string missing = missing_field(parse); !missing.empty())
    return refuse(std::move(missing));
  if (std::string conflict = generation_conflict(command); !conflict.empty())
    return refuse(std::move(conflict));
  if (std::string conflict = send_conflict(command); !conflict.empty())
    return refuse(std::move(conflict));
  return command;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  OptionParse parse;
  bool options_ended = false;
  for (std::size_t at = 0; at < arguments.size();) {
    std::string_view argument = arguments[at];
    // As POSIX utilities do: after "--" every argument is a value, even
    // one that looks like an option; the program takes no such value.
    if (!options_ended && argument == "--") {
      options_ended = true;
      ++at;
      continue;
    }
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      parse.others_given = true;
      parse.end(CommandLine::Action::refuse, stray_argument(argument));
      ++at;
      continue;
    }
    if (std::string refusal = read_option(arguments, at, parse); !refusal.empty())
      return refuse(std::move(refusal));
  }
  return settled(parse);
}

}  // namespace front
