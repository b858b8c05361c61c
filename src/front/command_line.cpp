#include "front/command_line.h"

#include <string_view>

#include "front/field_rules.h"

namespace front {

const std::string usage_text =
    std::string("Usage: visor-gcode\n"
    "       visor-gcode --calibration VALEUR --temperature VALEUR --speed VALEUR\n"
    "                   [--output FICHIER]\n"
    "\n"
    "Sans argument, le formulaire plein \xE9" "cran demande les trois valeurs.\n"
    "Avec les trois options, le fichier G-code est \xE9" "crit directement\n"
    "(") + default_output_name + " dans le r\xE9pertoire courant, sauf --output).\n"
    "\n"
    "  --calibration VALEUR  calibrage plateau, de -40 \xE0 200 (chiffres, \"-\", \".\")\n"
    "  --temperature VALEUR  temp\xE9rature de chauffe, de 170 \xE0 270 (chiffres)\n"
    "  --speed VALEUR        vitesse d'impression, de 80 \xE0 600 (chiffres)\n"
    "  --output FICHIER      fichier \xE0 \xE9" "crire au lieu de " + default_output_name + "\n"
    "  --help                affiche cette aide\n"
    "  --version             affiche la version\n";

namespace {

struct FieldOption {
  std::string_view name;
  FieldKind kind;
  const char* label;
};

constexpr FieldOption field_options[] = {
    {"--calibration", FieldKind::calibration, "calibrage plateau"},
    {"--temperature", FieldKind::temperature, "temp\xE9rature de chauffe"},
    {"--speed", FieldKind::speed, "vitesse d'impression"},
};

CommandLine refuse(std::string message) {
  CommandLine refused;
  refused.action = CommandLine::Action::refuse;
  refused.error = std::move(message);
  return refused;
}

std::string refusal_for(const FieldOption& option, std::string_view text) {
  FieldRange range = field_range(option.kind);
  std::string accepted = option.kind == FieldKind::calibration
                             ? "chiffres, \"-\" et \".\", 9 caract\xE8res au plus"
                             : "chiffres seulement, 9 caract\xE8res au plus";
  return "visor-gcode: " + std::string(option.name) + ": valeur \"" +
         std::string(text) + "\" refus\xE9" "e pour " + option.label +
         " (nombre entre " + std::to_string(range.low) + " et " +
         std::to_string(range.high) + ", " + accepted + ")";
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine command;
  if (arguments.empty()) return command;
  command.action = CommandLine::Action::generate;
  bool given[3] = {false, false, false};

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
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
    bool inline_value = false;
    if (auto equals = argument.find('='); argument.starts_with("--") &&
                                          equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      inline_value = true;
    }
    auto take_value = [&]() -> bool {
      if (inline_value) return true;
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };

    const FieldOption* field = nullptr;
    for (const FieldOption& option : field_options)
      if (name == option.name) field = &option;
    if (field) {
      if (!take_value())
        return refuse("visor-gcode: " + std::string(name) + " demande une valeur");
      if (!field_text_acceptable(field->kind, value))
        return refuse(refusal_for(*field, value));
      toolpath::set_field_text(field_of(command.values, field->kind), value);
      given[static_cast<int>(field->kind)] = true;
    } else if (name == "--output") {
      if (!take_value() || value.empty())
        return refuse("visor-gcode: --output demande un nom de fichier");
      command.output_path = std::string(value);
    } else if (name == "--transport") {
      // For the benchmark: the system's own stream instead of the mailbox.
      if (!take_value() || (value != "mailbox" && value != "kernel"))
        return refuse("visor-gcode: --transport prend mailbox ou kernel");
      command.transport = value == "kernel" ? platform::TransportKind::kernel
                                            : platform::TransportKind::mailbox;
    } else {
      return refuse("visor-gcode: option inconnue \"" + std::string(argument) +
                    "\" (voir visor-gcode --help)");
    }
  }

  for (const FieldOption& option : field_options)
    if (!given[static_cast<int>(option.kind)])
      return refuse("visor-gcode: " + std::string(option.name) + " manque (" +
                    option.label + "; voir visor-gcode --help)");
  return command;
}

}  // namespace front
