/*
 * Takes the generation options from a command line being read, then judges them as a whole. Each
 * take function puts one option into parse.command and answers with a refusal line, or an empty
 * string when the option is accepted. take_field also sets field_given, which missing_field and
 * no_field_given read once the options are taken. generation_conflict looks at the finished
 * command, since its pairs can be typed in either order.
 */
#include "front/cli/generation_arguments.h"

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

std::string refusal_for(const Option& option, std::string_view text) {
  FieldKind kind = option.field->kind;
  FieldRange range = field_range(kind);
  std::string accepted = kind == FieldKind::calibration
                             ? "chiffres, \"-\" et \".\", 9 caractères au plus"_latin1
                             : "chiffres seulement, 9 caractères au plus"_latin1;
  return "visor-gcode: " + std::string(option.name) + ": valeur \"" +
         platform::shown_name(text) + "\" refusée pour "_latin1 + option.field->label +
         " (nombre entre " + std::to_string(range.low) + " et " +
         std::to_string(range.high) + ", " + accepted + ")";
}

}  // namespace

std::string take_field(const Option& option, const std::string_view* value, OptionParse& parse) {
  if (!value) return "visor-gcode: " + std::string(option.name) + " demande une valeur";
  FieldKind kind = option.field->kind;
  // The text is checked before it is stored, so a refused one leaves the field as it was: 601 for
  // --speed returns here with the range 80 to 600.
  if (!field_text_acceptable(kind, *value)) return refusal_for(option, *value);
  toolpath::set_field_text(field_of(parse.command.values, kind), *value);
  parse.field_given[static_cast<int>(kind)] = true;
  return {};
}

std::string take_output(const Option&, const std::string_view* value, OptionParse& parse) {
  if (!value || value->empty()) return "visor-gcode: --output demande un nom de fichier";
  parse.command.output_given = true;
  parse.command.output_path = std::string(*value);
  return {};
}

std::string take_json(const Option&, const std::string_view*, OptionParse& parse) {
  parse.command.json = true;
  return {};
}

std::string take_dry_run(const Option&, const std::string_view*, OptionParse& parse) {
  parse.command.dry_run = true;
  return {};
}

std::string take_no_summary(const Option&, const std::string_view*, OptionParse& parse) {
  parse.command.summarize = false;
  return {};
}

std::string missing_field(const OptionParse& parse) {
  // The table's order decides which field is named: with none given it is --calibration.
  for (const Option& option : all_options())
    if (option.field && !parse.field_given[static_cast<int>(option.field->kind)])
      return "visor-gcode: " + std::string(option.name) + " manque (" + option.field->label +
             "; voir visor-gcode --help)";
  return {};
}

bool no_field_given(const OptionParse& parse) {
  // Reads the slots that take_field fills by kind; a fourth field would need its own term here.
  return !parse.field_given[0] && !parse.field_given[1] && !parse.field_given[2];
}

std::string generation_conflict(const CommandLine& command) {
  if (command.json && command.output_path == standard_output_name)
    return "visor-gcode: --json et --output - écrivent tous deux sur la sortie standard"_latin1;
  // output_path holds a default name without --output, so output_given is what tells that the
  // option was typed.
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

}  // namespace front
