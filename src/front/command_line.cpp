/*
 * Turns the arguments into a CommandLine that says what to run, or into a refusal carrying one
 * line of French. parse_command_line first gives the arguments to take_print_options, then goes
 * once through those handed back in |arguments|, looking each up in a table of flags and a table
 * of options with a value. The first fault met ends the reading. Missing values and conflicts are
 * judged after the last argument, so the options may come in any order. Messages are ISO-8859-1,
 * their accents written as byte escapes.
 */
#include "front/command_line.h"

#include <string_view>

#include "front/field_rules.h"

namespace front {

// A hex escape takes in all the hex digits that follow it, so a literal is closed after an accent
// when the next letter is one of a to f: in "\xE9" "cran", an unsplit c would become part of the
// escape.
const std::string usage_text =
    std::string("Usage: visor-gcode\n"
    "       visor-gcode --calibration VALEUR --temperature VALEUR --speed VALEUR\n"
    "                   [--output FICHIER] [--json] [--dry-run] [--print PORT]\n"
    "       visor-gcode --print PORT [--baud N] --from FICHIER\n"
    "       visor-gcode --ports\n"
    "\n"
    "Sans argument, le formulaire plein \xE9" "cran demande les trois valeurs.\n"
    "Avec les trois options, le fichier G-code est \xE9" "crit directement\n"
    "(") + default_output_name + " dans le r\xE9pertoire courant, sauf --output).\n"
    "Suivent la dur\xE9" "e estim\xE9" "e de l'impression (sans la chauffe), le\n"
    "filament et la hauteur.\n"
    "\n"
    "  --calibration VALEUR  calibrage plateau, de -40 \xE0 200 (chiffres, \"-\", \".\")\n"
    "  --temperature VALEUR  temp\xE9rature de chauffe, de 170 \xE0 270 (chiffres)\n"
    "  --speed VALEUR        vitesse d'impression, de 80 \xE0 600 (chiffres)\n"
    "  --output FICHIER      fichier \xE0 \xE9" "crire au lieu de " + default_output_name + "\n"
    "                        (\"-\" : la sortie standard)\n"
    "  --json                donne aussi les chiffres de l'impression en JSON\n"
    "                        sur la sortie standard\n"
    "  --dry-run             calcule la dur\xE9" "e, le filament et la hauteur de\n"
    "                        l'impression sans \xE9" "crire de fichier\n"
    + print_usage_text +
    "  --help                affiche cette aide\n"
    "  --version             affiche la version\n";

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
  // Null marks an option that is not an entry field. |kind| cannot tell, since it reads as
  // calibration when a row leaves it out.
  const char* label = nullptr;
};

std::string refusal_for(const ValueOption& option, std::string_view text) {
  // The bounds in the message come from the field's own rules. The permitted characters and the
  // limit of 9 are written out here, and have to be changed along with those rules.
  FieldRange range = field_range(option.kind);
  std::string accepted = option.kind == FieldKind::calibration
                             ? "chiffres, \"-\" et \".\", 9 caract\xE8res au plus"
                             : "chiffres seulement, 9 caract\xE8res au plus";
  return "visor-gcode: " + std::string(option.name) + ": valeur \"" +
         std::string(text) + "\" refus\xE9" "e pour " + option.label +
         " (nombre entre " + std::to_string(range.low) + " et " +
         std::to_string(range.high) + ", " + accepted + ")";
}

std::string take_field(const ValueOption& option, const std::string_view* value,
                       CommandLine& command) {
  // Null alone means that no value was given. An empty one, as from `--speed=`, is judged by
  // field_text_acceptable like other texts.
  if (!value) return "visor-gcode: " + std::string(option.name) + " demande une valeur";
  if (!field_text_acceptable(option.kind, *value)) return refusal_for(option, *value);
  toolpath::set_field_text(field_of(command.values, option.kind), *value);
  return {};
}

std::string take_output(const ValueOption&, const std::string_view* value,
                        CommandLine& command) {
  if (!value || value->empty()) return "visor-gcode: --output demande un nom de fichier";
  // output_path has a default, so the path alone cannot show that --output was used. conflict_in
  // needs to know: `--dry-run --output FICHIER` is refused even if the name given is the default
  // one.
  command.output_given = true;
  command.output_path = std::string(*value);
  return {};
}

// For the benchmark: the system's own stream instead of the mailbox.
std::string take_transport(const ValueOption&, const std::string_view* value,
                           CommandLine& command) {
  if (!value || (*value != "mailbox" && *value != "kernel"))
    return "visor-gcode: --transport prend mailbox ou kernel";
  // The check above left two possible texts, so whatever is not "kernel" is "mailbox" here.
  command.transport = *value == "kernel" ? platform::TransportKind::kernel
                                         : platform::TransportKind::mailbox;
  return {};
}

// A row with a label is a value the line must give. The order of the rows decides which missing
// one is named: with none of the three given, it is --calibration.
const ValueOption value_options[] = {
    {"--calibration", take_field, FieldKind::calibration, "calibrage plateau"},
    {"--temperature", take_field, FieldKind::temperature, "temp\xE9rature de chauffe"},
    {"--speed", take_field, FieldKind::speed, "vitesse d'impression"},
    {"--output", take_output},
    {"--transport", take_transport},
};

// An option without a value.
struct FlagOption {
  std::string_view name;
  // The member to write, so that one branch of the parser serves each flag in the table.
  bool CommandLine::*flag;
  // Not always true: --no-summary clears a member instead of setting one.
  bool set_to;
};

const FlagOption flag_options[] = {
    {"--json", &CommandLine::json, true},
    {"--dry-run", &CommandLine::dry_run, true},
    // For the benchmark, as --transport is.
    {"--no-summary", &CommandLine::summarize, false},
};

// Options that each make sense alone but not together; empty when none.
std::string conflict_in(const CommandLine& command) {
  // The tests run from top to bottom and the first that holds is told: `--json --dry-run --output
  // -` meets the first two and is refused for --json with --output.
  if (command.json && command.output_path == standard_output_name)
    return "visor-gcode: --json et --output - \xE9" "crivent tous deux sur la sortie standard";
  if (command.dry_run && command.output_given)
    return "visor-gcode: --dry-run n'\xE9" "crit aucun fichier, --output n'a pas de sens avec lui";
  if (command.print.print && command.dry_run)
    return "visor-gcode: --dry-run n'\xE9" "crit aucun fichier, il n'y a rien \xE0 imprimer";
  if (command.print.print && command.output_path == standard_output_name)
    return "visor-gcode: --print imprime un fichier ordinaire, pas la sortie standard";
  if (!command.summarize && (command.json || command.dry_run))
    return "visor-gcode: --no-summary ne donne pas les chiffres que --json et --dry-run demandent";
  return {};
}

// Starts from a fresh CommandLine, so that nothing read before the fault goes out with the
// refusal.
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
  // This runs before the loop, so a refusal from here is told ahead of an unknown option or a
  // missing value, wherever they stand on the line.
  if (std::string refusal = take_print_options(all_arguments, command.print, arguments);
      !refusal.empty())
    return refuse(std::move(refusal));
  if (command.print.list_ports) command.action = CommandLine::Action::list_ports;
  if (command.print.from_given) command.action = CommandLine::Action::print_file;
  // With nothing left to read, the action stays as set just above, or at its default. A single
  // argument left makes the line a generation, which needs all three values: `--json` alone is
  // refused because --calibration is missing.
  if (arguments.empty()) return command;
  command.action = CommandLine::Action::generate;
  // Indexed by the number behind each FieldKind, so the kinds of the three entry fields have to be
  // 0, 1 and 2.
  bool given[3] = {false, false, false};

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Returns at once, without the checks after the loop. Order matters among the arguments read
    // here: `--help --foo` shows the help, while `--foo --help` is refused for --foo.
    if (argument == "--help" || argument == "-h") {
      command.action = CommandLine::Action::help;
      return command;
    }
    if (argument == "--version") {
      command.action = CommandLine::Action::version;
      return command;
    }
    std::string_view name = argument;
    std::string_view value;
    bool has_value = false;
    // Only the first "=" separates, so `--output=a=b` names the file "a=b". `--speed=` has a
    // value, an empty one, and does not take the next argument. An argument without the two dashes
    // is kept whole.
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
      // Writes through the member pointer: for --dry-run this is command.dry_run = true.
      command.*(flag->flag) = flag->set_to;
      continue;
    }

    const ValueOption* option = nullptr;
    for (const ValueOption& candidate : value_options)
      if (name == candidate.name) option = &candidate;
    if (!option)
      return refuse("visor-gcode: option inconnue \"" + std::string(argument) +
                    "\" (voir visor-gcode --help)");
    // The next argument is the value whatever it looks like, which is what lets `--calibration -5`
    // through. Moving |i| on keeps it from being read again as an option.
    if (!has_value && i + 1 < arguments.size()) {
      value = arguments[++i];
      has_value = true;
    }
    std::string refusal = option->take(*option, has_value ? &value : nullptr, command);
    if (!refusal.empty()) return refuse(std::move(refusal));
    // Reached only once the value is accepted. Without the test on the label, --output would count
    // as --calibration, whose kind it has by default.
    if (option->label) given[static_cast<int>(option->kind)] = true;
  }

  for (const ValueOption& option : value_options)
    if (option.label && !given[static_cast<int>(option.kind)])
      return refuse("visor-gcode: " + std::string(option.name) + " manque (" +
                    option.label + "; voir visor-gcode --help)");
  // Comes last, so a missing value is told before a conflict: `--json --output -` alone is refused
  // for the missing --calibration.
  if (std::string conflict = conflict_in(command); !conflict.empty())
    return refuse(std::move(conflict));
  return command;
}

}  // namespace front
