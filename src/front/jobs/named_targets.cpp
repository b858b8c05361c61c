/*
 * Swaps the names given to --print and --send for the settings of the configured entries. The
 * printer is settled before the host and the first refusal ends the work, so after a refused host
 * the print options may already be changed.
 */
#include "front/jobs/named_targets.h"

#include "platform/display_text.h"
#include "settings/config_lookup.h"
#include "settings/target_names.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

std::string settle_printer(const settings::Config& config, PrintOptions& print) {
  settings::PrinterChoice choice = settings::choose_printer(config, print.port);
  if (!choice.error.empty()) return choice.error;
  print.port = choice.port;
  // The flag is needed because |baud| holds a value even when none was given: --baud 115200 stays
  // over an entry's 250000, and without it 250000 is taken.
  if (!print.baud_given && choice.baud) print.baud = *choice.baud;
  return {};
}

std::string settle_host(const settings::Config& config, SendOptions& send) {
  settings::HostChoice choice = settings::choose_host(config, *send.host_name);
  if (!choice.error.empty()) return choice.error;
  const settings::HostEntry& host = *choice.entry;
  // Checked before any other setting is copied, so a refusal leaves |send| as it was.
  if (!send.storage_given && host.storage) {
    // The file's storage meets the check --storage's does.
    if (!is_storage_name(*host.storage))
      return "--send: " + platform::shown_name(config.shown_file) + ", [host " +
             platform::shown_name(host.name) + "]: storage \"" +
             platform::shown_name(*host.storage) + "\" refusé: il faut "_latin1 +
             storage_name_wanted;
    send.storage = *host.storage;
  }
  send.url = host.url;
  // Here an empty optional itself means "not given"; if the entry has no value either, it stays
  // empty.
  if (!send.kind) send.kind = host.kind;
  if (!send.api_key_file) send.api_key_file = host.api_key_file;
  if (!send.ca_file) send.ca_file = host.ca_file;
  return {};
}

}  // namespace

bool names_an_entry(const PrintOptions& print, const SendOptions& send) {
  // The port text counts only when printing was asked for; a host name counts by being there.
  return (print.print && !settings::names_a_port(print.port)) || send.host_name.has_value();
}

std::string settle_named_targets(const settings::Config& config, PrintOptions& print,
                                 SendOptions& send) {
  if (print.print)
    if (std::string refusal = settle_printer(config, print); !refusal.empty()) return refusal;
  if (send.host_name)
    if (std::string refusal = settle_host(config, send); !refusal.empty()) return refusal;
  return {};
}

}  // namespace front
