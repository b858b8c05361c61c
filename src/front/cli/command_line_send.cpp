/*
 * Turns the options around --send into fields of the command being built, then picks the resulting
 * action and checks that the options agree. Each take_ function handles one value and returns an
 * empty string on success or a French error message on refusal. Rules that span several options
 * wait for send_conflict, since the options may come in any order. It reads the action, so
 * settle_without_values has to run first wherever it applies.
 */
#include "front/cli/command_line_send.h"

#include <charconv>

#include "settings/target_names.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

std::string needs_value(std::string_view name, std::string_view what) {
  return "visor-gcode: " + std::string(name) + " demande " + std::string(what);
}

// A null value and an empty one are refused alike, and a refusal leaves the destination as it was.
std::string take_file(std::string_view name, const std::string_view* value,
                      std::optional<std::string>& into) {
  if (!value || value->empty()) return needs_value(name, "un nom de fichier");
  into = std::string(*value);
  return {};
}

}  // namespace

std::string take_send(const Option& option, const std::string_view* value, OptionParse& parse) {
  // Seen, even refused: printing names that conflict first.
  parse.command.print.send_given = true;
  if (!value)
    return needs_value(option.name, "l'adresse de l'hôte (http://... ou https://...)"_latin1);
  // A configured host's name is looked up once the line is read.
  if (!value->empty() && !settings::names_a_url(*value)) {
    parse.command.send.host_name = std::string(*value);
    return {};
  }
  upload::HostUrlParse url = upload::parse_host_url(*value);
  if (!url.url) return "visor-gcode: --send: " + url.error;
  parse.command.send.url = url.url;
  return {};
}

std::string take_send_from(const std::string_view* value, CommandLine& command) {
  return take_file("--from", value, command.from_path);
}

std::string take_start(const Option&, const std::string_view*, OptionParse& parse) {
  // Recorded so that send_conflict can refuse this option when no --send came with it.
  parse.command.send.others_given = true;
  parse.command.send.start = true;
  return {};
}

std::string take_host_kind(const Option&, const std::string_view* value, OptionParse& parse) {
  SendOptions& send = parse.command.send;
  send.others_given = true;
  // A missing value and an unknown word both end as nullopt, so both get the message listing the
  // known words.
  std::optional<upload::HostKind> kind = value ? upload::kind_from_word(*value) : std::nullopt;
  if (!kind) return "visor-gcode: --host-kind prend " + upload::known_kind_words();
  send.kind = kind;
  return {};
}

std::string take_storage(const Option& option, const std::string_view* value,
                         OptionParse& parse) {
  SendOptions& send = parse.command.send;
  send.others_given = true;
  if (!value || !is_storage_name(*value)) return needs_value(option.name, storage_name_wanted);
  send.storage = std::string(*value);
  send.storage_given = true;
  return {};
}

std::string take_api_key_file(const Option& option, const std::string_view* value,
                              OptionParse& parse) {
  parse.command.send.others_given = true;
  return take_file(option.name, value, parse.command.send.api_key_file);
}

std::string take_cacert(const Option& option, const std::string_view* value, OptionParse& parse) {
  parse.command.send.others_given = true;
  return take_file(option.name, value, parse.command.send.ca_file);
}

std::string take_stall_seconds(const Option& option, const std::string_view* value,
                               OptionParse& parse) {
  parse.command.send.others_given = true;
  int seconds = 0;
  if (value) {
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), seconds);
    // The whole value must be a number: "30" gives 30, while "30s" stops at the s and falls back
    // to 0. A number too large for int reports an error and ends at 0 too.
    if (error != std::errc() || end != value->data() + value->size()) seconds = 0;
  }
  // Zero stands for a missing or unreadable value here, and negatives such as "-5", which parse
  // correctly, are refused by the same test.
  if (seconds < 1) return needs_value(option.name, "un nombre de secondes");
  parse.command.send.stall_seconds = seconds;
  return {};
}

// Returns false and leaves the action alone when nothing is to be sent. Otherwise a --from file is
// sent directly, and without one the form opens.
bool settle_without_values(CommandLine& command) {
  if (!command.send.given()) return false;
  command.action = command.from_path ? CommandLine::Action::send : CommandLine::Action::form;
  return true;
}

// Returns the first conflict found, or an empty string. The checks past the second one can assume
// that a send was asked for.
std::string send_conflict(const CommandLine& command) {
  const SendOptions& send = command.send;
  if (!send.given() && send.others_given)
    return "visor-gcode: --start, --host-kind, --storage, --api-key-file et --cacert "
           "vont avec --send URL";
  if (!send.given()) return {};
  if (command.from_path && command.action == CommandLine::Action::generate)
    return "visor-gcode: --from envoie un fichier existant: sans les trois valeurs, "
           "rien n'est généré"_latin1;
  if (command.dry_run) return "visor-gcode: --dry-run n'écrit aucun fichier à envoyer"_latin1;
  if (command.output_path == standard_output_name)
    return "visor-gcode: --send envoie un fichier: --output - n'en laisse aucun";
  if (command.action == CommandLine::Action::form && command.output_given)
    return "visor-gcode: le formulaire écrit "_latin1 + std::string(default_output_name) +
           ": --output va avec les trois valeurs";
  if (command.action == CommandLine::Action::form && command.json)
    return "visor-gcode: --json va avec la ligne de commande, pas avec le formulaire";
  return {};
}

}  // namespace front
