/*
 * Resolves the values of --print and --send against the named entries of a configuration. A value
 * that reads as a port or a URL is settled first, without a search; otherwise the entries are
 * scanned in order, and a miss becomes a French message that depends on what is known of the file.
 * Found entries are returned as pointers into the caller's Config, so it must outlive them and its
 * vectors must not change meanwhile.
 */
#include "settings/config_lookup.h"

#include "platform/display_text.h"
#include "settings/target_names.h"
#include "text/latin1_literal.h"

namespace settings {

namespace {

std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out += platform::shown_name(text);
  out += '"';
  return out;
}

// Why |name| names nothing: the file has no such entry, or there is no file.
std::string unknown_name(const Config& config, std::string_view option, std::string_view name,
                         std::string_view section, std::string_view instead) {
  std::string start = std::string(option) + ": " + quoted(name) + " n'est ni " +
                      std::string(instead) + " ni ";
  // An empty |shown_file| means that no place for the file is known. It is tested before
  // |file_found|, or the message would say that a file with an empty name doesn't exist.
  if (config.shown_file.empty())
    return start + "un nom connu: aucun fichier de configuration (le dossier personnel "
                   "n'est pas connu)";
  const std::string file = platform::shown_name(config.shown_file);
  if (!config.file_found)
    return start + "un nom connu: " + file + " n'existe pas";
  return start + "un nom de " + file + " (aucune section [" + std::string(section) + " " +
         platform::shown_name(name) + "])";
}

}  // namespace

const PrinterEntry* find_printer(const Config& config, std::string_view name) {
  for (const PrinterEntry& printer : config.printers)
    if (printer.name == name) return &printer;
  return nullptr;
}

const HostEntry* find_host(const Config& config, std::string_view name) {
  for (const HostEntry& host : config.hosts)
    if (host.name == name) return &host;
  return nullptr;
}

PrinterChoice choose_printer(const Config& config, std::string_view value) {
  // A printer entry can't be hidden by this test when it was read by the parser, which refuses
  // names that read as a port.
  if (names_a_port(value)) return {std::string(value), std::nullopt, nullptr, {}};
  const PrinterEntry* printer = find_printer(config, value);
  if (!printer)
    return {{}, std::nullopt, nullptr,
            unknown_name(config, "--print", value, "printer",
                         "un port (auto, /dev/ttyUSB0, COM3)")};
  return {printer->port, printer->baud, printer, {}};
}

HostChoice choose_host(const Config& config, std::string_view value) {
  if (names_a_url(value)) return {true, nullptr, {}};
  const HostEntry* host = find_host(config, value);
  if (!host)
    return {false, nullptr,
            unknown_name(config, "--send", value, "host", "une adresse (http://...)")};
  return {false, host, {}};
}

std::vector<std::string> printers_at_port(const Config& config,
                                          const platform::FoundSerialPort& port) {
  std::vector<std::string> names;
  // An empty device is left out of the comparison, so it can't match an entry whose port is empty.
  for (const PrinterEntry& printer : config.printers)
    if (printer.port == port.path || (!port.device.empty() && printer.port == port.device))
      names.push_back(printer.name);
  return names;
}

}  // namespace settings
