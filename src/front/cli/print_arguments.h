#pragma once

#include <string>
#include <string_view>

#include "front/cli/option_table.h"

// The options of printing over a serial port.
namespace front {

std::string take_print(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_baud(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_rx_buffer(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_log(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_ports(const Option& option, const std::string_view* value, OptionParse& parse);
// Printing's or the sending's, settled by settle_from.
std::string take_from(const Option& option, const std::string_view* value, OptionParse& parse);

// Gives --from to printing when the line prints, else to the sending;
// returns printing's refusal, or an empty text (the sending's refusal ends
// the line as its other faults do).
std::string settle_from(OptionParse& parse);

// Printing's options that do not go with the rest of the line; empty when
// none.
std::string printing_conflict(const OptionParse& parse);

}  // namespace front
