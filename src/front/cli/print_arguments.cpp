/*
 * Reads printing's options from the command line and checks them against the rest of it. Each take
 * function fits the table's Option::take pointer: it stores its value in the OptionParse it is
 * handed and returns a refusal line, or an empty text once the value is taken. take_from merely
 * remembers --from, because --print may still come after it. settle_from then gives it to printing
 * or to the sending, and in the second case sets others_given, which printing_conflict reads; so
 * printing_conflict has to run after settle_from.
 */
#include "front/cli/print_arguments.h"

#include <charconv>

#include "front/cli/command_line_send.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

std::string needs_value(std::string_view name) {
  return "visor-gcode: " + std::string(name) + " demande une valeur";
}

// An empty value counts as missing, just as a null one does. Past this check the callers can
// dereference |value|.
bool given(const std::string_view* value) { return value && !value->empty(); }

}  // namespace

std::string take_print(const Option& option, const std::string_view* value, OptionParse& parse) {
  if (!given(value)) return needs_value(option.name);
  parse.command.print.print = true;
  parse.command.print.port = std::string(*value);
  return {};
}

std::string take_baud(const Option& option, const std::string_view* value, OptionParse& parse) {
  if (!given(value)) return needs_value(option.name);
  std::string_view text = *value;
  int baud = 0;
  auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), baud);
  // from_chars stops at the first character that is no digit without failing, so the test on |end|
  // is what refuses "115200x". The error code covers a text without digits and a number too large
  // for int; "-5" parses, and falls to the test on the sign.
  if (code != std::errc() || end != text.data() + text.size() || baud <= 0)
    return "visor-gcode: --baud: \"" + std::string(text) +
           "\" n'est pas une vitesse (un nombre de bauds, par exemple 115200 ou 250000)";
  parse.command.print.baud = baud;
  parse.command.print.baud_given = true;
  return {};
}

std::string take_rx_buffer(const Option& option, const std::string_view* value, OptionParse& parse) {
  if (!given(value)) return needs_value(option.name);
  // Below a framed line, or past what any board holds, it is a mistake.
  constexpr std::size_t smallest = 32, largest = 65536;
  std::string_view text = *value;
  std::size_t bytes = 0;
  auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  // Both bounds are accepted: 32 and 65536 pass, 31 and 65537 do not. |bytes| is unsigned, so
  // from_chars itself fails on "-1" instead of wrapping it round to a huge size.
  if (code != std::errc() || end != text.data() + text.size() || bytes < smallest || bytes > largest)
    return "visor-gcode: --rx-buffer: \"" + std::string(text) +
           "\" n'est pas une taille de tampon (un nombre d'octets de 32 à 65536, par exemple 128)";
  parse.command.print.receive_buffer_bytes = bytes;
  parse.command.print.receive_buffer_given = true;
  return {};
}

std::string take_log(const Option& option, const std::string_view* value, OptionParse& parse) {
  if (!given(value)) return needs_value(option.name);
  parse.command.print.log_path = std::string(*value);
  parse.log_given = true;
  return {};
}

std::string take_ports(const Option&, const std::string_view*, OptionParse& parse) {
  parse.command.print.list_ports = true;
  return {};
}

std::string take_from(const Option&, const std::string_view* value, OptionParse& parse) {
  // A --from without a file name stays the one the line is refused for.
  if (parse.from_given && !(parse.from_value && !parse.from_value->empty())) return {};
  parse.from_given = true;
  // Cleared first, so that a second --from that ended the arguments drops the name the first one
  // gave.
  parse.from_value.reset();
  if (value) parse.from_value = std::string(*value);
  return {};
}

std::string settle_from(OptionParse& parse) {
  if (!parse.from_given) return {};
  // |value| points at |text|, which views the characters of parse.from_value, so from_value must
  // stay unchanged until the calls below return. No value becomes null; an empty one stays a
  // pointer to an empty text.
  std::optional<std::string_view> text;
  if (parse.from_value) text = *parse.from_value;
  const std::string_view* value = text ? &*text : nullptr;
  PrintOptions& print = parse.command.print;
  if (print.print) {
    if (!given(value)) return needs_value("--from");
    print.from_given = true;
    print.from_path = std::string(*value);
    return {};
  }
  // Without --print, --from is an option like the other modes' own: this is what makes
  // printing_conflict refuse `--ports --from a.g`.
  parse.others_given = true;
  if (std::string refusal = take_send_from(value, parse.command); !refusal.empty())
    parse.end(CommandLine::Action::refuse, std::move(refusal));
  return {};
}

std::string printing_conflict(const OptionParse& parse) {
  const PrintOptions& options = parse.command.print;
  if (options.list_ports && (options.print || parse.others_given))
    return "visor-gcode: --ports s'emploie seul";
  if (!options.print && (options.baud_given || parse.log_given))
    return "visor-gcode: --baud et --log vont avec --print";
  if (!options.print && options.receive_buffer_given)
    return "visor-gcode: --rx-buffer va avec --print";
  if (options.print && options.send_given)
    return "visor-gcode: --print et --send ne vont pas ensemble: imprimez ici ou "
           "envoyez au serveur d'impression, pas les deux";
  // settle_from sets this flag on its printing branch, where it leaves others_given alone:
  // `--print PORT --from a.g` passes, and adding `--speed 230` brings the refusal.
  if (options.from_given && parse.others_given)
    return "visor-gcode: --from imprime un fichier existant: ni valeurs ni autres options "
           "avec lui";
  return {};
}

}  // namespace front
