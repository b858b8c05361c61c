#pragma once

#include <string>
#include <string_view>

#include "front/cli/command_line.h"

namespace front {

enum class SendOptionForm { none, flag, value };

// Whether |name| is one of the sending's options (--send, --start, ...),
// and whether it takes a value.
SendOptionForm send_option_form(std::string_view name);

// Takes the option |name| with its |value| (none when the arguments ended,
// or for a flag); returns the refusal line, or an empty text.
std::string take_send_option(std::string_view name, const std::string_view* value,
                             CommandLine& command);

// Settles a command line that gives none of the three values: with --send
// and --from it only sends, with --send alone it opens the form. False
// when such a line is not one of these.
bool settle_without_values(CommandLine& command);

// The sending's options that do not go together with the rest; empty when
// none.
std::string send_conflict(const CommandLine& command);

// The sending's part of --help.
extern const char* const send_usage_lines;

}  // namespace front
