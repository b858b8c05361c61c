#include "front/cli/command_line_send.h"

#include <charconv>

#include "text/latin1_literal.h"

namespace front {

const char* const send_usage_lines =
    "  --send URL            envoie ensuite le fichier à l'hôte d'impression URL\n"
    "                        (OctoPrint, Moonraker ou PrusaLink; http:// ou https://);\n"
    "                        sans les trois valeurs, le formulaire les demande\n"
    "  --from FICHIER        envoie ce fichier-là au lieu d'en générer un\n"
    "  --start               lance aussi l'impression\n"
    "  --host-kind GENRE     octoprint, moonraker ou prusalink (sinon, demandé à l'hôte)\n"
    "  --storage NOM         stockage PrusaLink (usb par défaut)\n"
    "  --api-key-file FICHIER  la clé d'API (lisible par vous seul), sinon\n"
    "                        la variable d'environnement VISOR_API_KEY\n"
    "  --cacert FICHIER      certificat propre à l'hôte, accepté pour HTTPS\n"_latin1;

namespace {

std::string needs_value(std::string_view name, std::string_view what) {
  return "visor-gcode: " + std::string(name) + " demande " + std::string(what);
}

std::string take_url(const std::string_view* value, CommandLine& command) {
  if (!value) return needs_value("--send", "l'adresse de l'hôte (http://... ou https://...)"_latin1);
  upload::HostUrlParse parse = upload::parse_host_url(*value);
  if (!parse.url) return "visor-gcode: --send: " + parse.error;
  command.send.url = parse.url;
  return {};
}

std::string take_file(std::string_view name, const std::string_view* value,
                      std::optional<std::string>& into) {
  if (!value || value->empty()) return needs_value(name, "un nom de fichier");
  into = std::string(*value);
  return {};
}

}  // namespace

SendOptionForm send_option_form(std::string_view name) {
  if (name == "--start") return SendOptionForm::flag;
  if (name == "--send" || name == "--from" || name == "--host-kind" || name == "--storage" ||
      name == "--api-key-file" || name == "--cacert" || name == "--stall-seconds")
    return SendOptionForm::value;
  return SendOptionForm::none;
}

std::string take_send_option(std::string_view name, const std::string_view* value,
                             CommandLine& command) {
  SendOptions& send = command.send;
  if (name == "--send") return take_url(value, command);
  if (name == "--from") return take_file(name, value, command.from_path);
  send.others_given = true;
  if (name == "--start") {
    send.start = true;
    return {};
  }
  if (name == "--host-kind") {
    std::optional<upload::HostKind> kind =
        value ? upload::kind_from_word(*value) : std::nullopt;
    if (!kind) return "visor-gcode: --host-kind prend octoprint, moonraker ou prusalink";
    send.kind = kind;
    return {};
  }
  if (name == "--storage") {
    if (!value || value->empty() || value->find('/') != std::string_view::npos)
      return needs_value(name, "un nom de stockage PrusaLink (usb, sdcard...)");
    send.storage = std::string(*value);
    return {};
  }
  if (name == "--api-key-file") return take_file(name, value, send.api_key_file);
  if (name == "--cacert") return take_file(name, value, send.ca_file);
  // --stall-seconds, for the tests.
  int seconds = 0;
  if (value) {
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), seconds);
    if (error != std::errc() || end != value->data() + value->size()) seconds = 0;
  }
  if (seconds < 1) return needs_value(name, "un nombre de secondes");
  send.stall_seconds = seconds;
  return {};
}

bool settle_without_values(CommandLine& command) {
  if (!command.send.url) return false;
  command.action = command.from_path ? CommandLine::Action::send : CommandLine::Action::form;
  return true;
}

std::string send_conflict(const CommandLine& command) {
  const SendOptions& send = command.send;
  if (!send.url && send.others_given)
    return "visor-gcode: --start, --host-kind, --storage, --api-key-file et --cacert "
           "vont avec --send URL";
  if (!send.url) return {};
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
