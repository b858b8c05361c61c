#pragma once

#include <string>

#include "front/jobs/print_options.h"
#include "front/jobs/send_options.h"
#include "settings/config.h"

// --print NAME and --send NAME: the configured entries they name, put into
// the options before any mode runs, so that every mode (the form's too)
// starts from a port and a URL.
namespace front {

// Whether the options name an entry: the configuration file is read only
// then, so that a broken file never stops a line that does not use it.
bool names_an_entry(const PrintOptions& print, const SendOptions& send);

// Fills in the named entries' settings under those the command line gave.
// Returns the refusal ("--print: ...", "--send: ..."), or an empty text.
std::string settle_named_targets(const settings::Config& config, PrintOptions& print,
                                 SendOptions& send);

}  // namespace front
