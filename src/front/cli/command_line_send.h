#pragma once

#include <string>
#include <string_view>

#include "front/cli/option_table.h"

// The options of sending to a printer host.
namespace front {

std::string take_send(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_start(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_host_kind(const Option& option, const std::string_view* value,
                           OptionParse& parse);
std::string take_storage(const Option& option, const std::string_view* value,
                         OptionParse& parse);
std::string take_api_key_file(const Option& option, const std::string_view* value,
                              OptionParse& parse);
std::string take_cacert(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_stall_seconds(const Option& option, const std::string_view* value,
                               OptionParse& parse);

// --from when the line does not print: the file to send instead of
// generating one.
std::string take_send_from(const std::string_view* value, CommandLine& command);

// Settles a command line that gives none of the three values: with --send
// and --from it only sends, with --send alone it opens the form. False
// when such a line is not one of these.
bool settle_without_values(CommandLine& command);

// The sending's options that do not go together with the rest; empty when
// none.
std::string send_conflict(const CommandLine& command);

}  // namespace front
