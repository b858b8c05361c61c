#include "front/cli/command_line.h"

#include <string_view>

#include "front/cli/command_line_send.h"
#include "front/cli/print_arguments.h"
#include "front/jobs/field_rules.h"
#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace front {

// Put together when asked, not before main: nothing may run out of memory
// where it could not be reported.
std::string usage_text() {
  return std::string(
    "Utilisation : visor-gcode\n"
    "         ou : visor-gcode --calibration MM --temperature °C --speed MM/MIN\n"
    "                          [--output FICHIER] [--json] [--dry-run] [--print PORT]\n"
    "         ou : visor-gcode --print PORT [--baud N] --from FICHIER\n"
    "         ou : visor-gcode [les trois valeurs] --send URL [--from FICHIER] [--start]\n"
    "         ou : visor-gcode --ports\n"
    "         ou : visor-gcode -h | --help | -V | --version\n"
    "\n"
    "Sans argument, le formulaire plein écran demande les trois valeurs.\n"
    "Avec les trois options, le fichier G-code est écrit directement\n"
    "("_latin1) + default_output_name + " dans le répertoire courant, sauf --output).\n"
    "Suivent la durée estimée de l'impression (sans la chauffe), le\n"
    "filament et la hauteur.\n"
    "\n"
    "Options :\n"
    "  --calibration MM      calibrage plateau en mm, de -40 à 200\n"
    "                        (chiffres, \"-\", \".\")\n"
    "  --temperature °C      température de chauffe en °C, de 170 à 270 (chiffres)\n"
    "  --speed MM/MIN        vitesse d'impression en mm/min, de 80 à 600 (chiffres)\n"
    "  --output FICHIER      fichier à écrire au lieu de "_latin1 + default_output_name + "\n"
    "                        (\"-\" : la sortie standard)\n"
    "  --json                donne aussi les chiffres de l'impression en JSON\n"
    "                        sur la sortie standard\n"
    "  --dry-run             calcule la durée, le filament et la hauteur de\n"
    "                        l'impression sans écrire de fichier\n"_latin1 +
    print_usage_text + send_usage_lines +
    "  -h, --help            affiche cette aide\n"
    "  -V, --version         affiche la version et la licence\n"
    "  --                    termine les options\n"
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
    "  3  impression annulée par la touche de l'écran d'impression\n"_latin1;
}

namespace {

// An option that takes a value: "--name value" or "--name=value".
struct ValueOption {
  std::string_view name;
  // Takes |value| (none when the arguments ended) into |command|; returns
  // the refusal line, or an empty text when the value is taken.
  std::string (*take)(const ValueOption& option, const std::string_view* value,
                      CommandLine& command);
  // The entry fields only: which field, and its name in messages.
  FieldKind kind = FieldKind::calibration;
  const char* label = nullptr;
};

std::string refusal_for(const ValueOption& option, std::string_view text) {
  FieldRange range = field_range(option.kind);
  std::string accepted = option.kind == FieldKind::calibration
                             ? "chiffres, \"-\" et \".\", 9 caractères au plus"_latin1
                             : "chiffres seulement, 9 caractères au plus"_latin1;
  return "visor-gcode: " + std::string(option.name) + ": valeur \"" +
         platform::shown_name(text) + "\" refusée pour "_latin1 + option.label +
         " (nombre entre " + std::to_string(range.low) + " et " +
         std::to_string(range.high) + ", " + accepted + ")";
}

std::string take_field(const ValueOption& option, const std::string_view* value,
                       CommandLine& command) {
  if (!value) return "visor-gcode: " + std::string(option.name) + " demande une valeur";
  if (!field_text_acceptable(option.kind, *value)) return refusal_for(option, *value);
  toolpath::set_field_text(field_of(command.values, option.kind), *value);
  return {};
}

std::string take_output(const ValueOption&, const std::string_view* value,
                        CommandLine& command) {
  if (!value || value->empty()) return "visor-gcode: --output demande un nom de fichier";
  command.output_given = true;
  command.output_path = std::string(*value);
  return {};
}

const ValueOption value_options[] = {
    {"--calibration", take_field, FieldKind::calibration, "calibrage plateau"},
    {"--temperature", take_field, FieldKind::temperature, "température de chauffe"_latin1},
    {"--speed", take_field, FieldKind::speed, "vitesse d'impression"},
    {"--output", take_output},
};

// An option without a value.
struct FlagOption {
  std::string_view name;
  bool CommandLine::*flag;
  bool set_to;
};

const FlagOption flag_options[] = {
    {"--json", &CommandLine::json, true},
    {"--dry-run", &CommandLine::dry_run, true},
    // For the benchmark, to measure what the summary costs.
    {"--no-summary", &CommandLine::summarize, false},
};

// Options that each make sense alone but not together; empty when none.
std::string conflict_in(const CommandLine& command) {
  if (command.json && command.output_path == standard_output_name)
    return "visor-gcode: --json et --output - écrivent tous deux sur la sortie standard"_latin1;
  if (command.dry_run && command.output_given)
    return "visor-gcode: --dry-run n'écrit aucun fichier, --output n'a pas de sens avec lui"_latin1;
  if (command.print.print && command.dry_run)
    return "visor-gcode: --dry-run n'écrit aucun fichier, il n'y a rien à imprimer"_latin1;
  if (command.print.print && command.output_path == standard_output_name)
    return "visor-gcode: --print imprime un fichier ordinaire, pas la sortie standard";
  if (!command.summarize && (command.json || command.dry_run))
    return "visor-gcode: --no-summary ne donne pas les chiffres que --json et --dry-run demandent";
  return {};
}

std::string stray_argument(std::string_view argument) {
  return "visor-gcode: argument en trop \"" + platform::shown_name(argument) +
         "\" (voir visor-gcode --help)";
}

CommandLine refuse(std::string message) {
  CommandLine refused;
  refused.action = CommandLine::Action::refuse;
  refused.error = std::move(message);
  return refused;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& all_arguments) {
  CommandLine command;
  std::vector<std::string> arguments;
  if (std::string refusal = take_print_options(all_arguments, command.print, arguments);
      !refusal.empty())
    return refuse(std::move(refusal));
  if (command.print.list_ports) command.action = CommandLine::Action::list_ports;
  if (command.print.from_given) command.action = CommandLine::Action::print_file;
  if (arguments.empty()) return command;
  command.action = CommandLine::Action::generate;
  bool given[3] = {false, false, false};

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // "--" ends the options; the program takes no other arguments, so
    // whatever follows it is one too many.
    if (argument == "--") {
      if (i + 1 < arguments.size()) return refuse(stray_argument(arguments[i + 1]));
      if (i == 0) {
        // Nothing but the printing options, taken already: as if alone.
        command.action = command.print.from_given ? CommandLine::Action::print_file
                                                  : CommandLine::Action::form;
        return command;
      }
      break;
    }
    if (!argument.starts_with("-") || argument == "-") return refuse(stray_argument(argument));
    if (argument == "--help" || argument == "-h") {
      command.action = CommandLine::Action::help;
      return command;
    }
    if (argument == "--version" || argument == "-V") {
      command.action = CommandLine::Action::version;
      return command;
    }
    std::string_view name = argument;
    std::string_view value;
    bool has_value = false;
    if (auto equals = argument.find('='); argument.starts_with("--") &&
                                          equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      has_value = true;
    }
    const FlagOption* flag = nullptr;
    for (const FlagOption& candidate : flag_options)
      if (name == candidate.name) flag = &candidate;
    if (flag) {
      if (has_value)
        return refuse("visor-gcode: " + std::string(name) + " ne prend pas de valeur");
      command.*(flag->flag) = flag->set_to;
      continue;
    }

    if (SendOptionForm form = send_option_form(name); form != SendOptionForm::none) {
      if (form == SendOptionForm::flag && has_value)
        return refuse("visor-gcode: " + std::string(name) + " ne prend pas de valeur");
      if (form == SendOptionForm::value && !has_value && i + 1 < arguments.size()) {
        value = arguments[++i];
        has_value = true;
      }
      std::string refusal = take_send_option(name, has_value ? &value : nullptr, command);
      if (!refusal.empty()) return refuse(std::move(refusal));
      continue;
    }

    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : value_options)
      if (name == candidate.name) option = &candidate;
    if (!option)
      return refuse("visor-gcode: option inconnue \"" + platform::shown_name(argument) +
                    "\" (voir visor-gcode --help)");
    if (!has_value && i + 1 < arguments.size()) {
      value = arguments[++i];
      has_value = true;
    }
    std::string refusal = option->take(*option, has_value ? &value : nullptr, command);
    if (!refusal.empty()) return refuse(std::move(refusal));
    if (option->label) given[static_cast<int>(option->kind)] = true;
  }

  // Without --print or --send, --from has nothing to do with the file.
  if (command.from_path && !command.send.url)
    return refuse("visor-gcode: --from va avec --print PORT ou --send URL");
  if (!given[0] && !given[1] && !given[2] && settle_without_values(command)) {
    if (std::string conflict = send_conflict(command); !conflict.empty())
      return refuse(std::move(conflict));
    return command;
  }
  for (const ValueOption& option : value_options)
    if (option.label && !given[static_cast<int>(option.kind)])
      return refuse("visor-gcode: " + std::string(option.name) + " manque (" +
                    option.label + "; voir visor-gcode --help)");
  if (std::string conflict = conflict_in(command); !conflict.empty())
    return refuse(std::move(conflict));
  if (std::string conflict = send_conflict(command); !conflict.empty())
    return refuse(std::move(conflict));
  return command;
}

}  // namespace front
