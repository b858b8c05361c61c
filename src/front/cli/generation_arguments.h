#pragma once

#include <string>
#include <string_view>

#include "front/cli/option_table.h"

// The options of the file's generation: the three values, where the file
// goes, and its figures.
namespace front {

std::string take_field(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_output(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_json(const Option& option, const std::string_view* value, OptionParse& parse);
std::string take_dry_run(const Option& option, const std::string_view* value,
                         OptionParse& parse);
std::string take_no_summary(const Option& option, const std::string_view* value,
                            OptionParse& parse);

// The first of the three values not given, as a refusal line; empty when
// all three are.
std::string missing_field(const OptionParse& parse);

bool no_field_given(const OptionParse& parse);

// The generation's options that each make sense alone but not together;
// empty when none.
std::string generation_conflict(const CommandLine& command);

}  // namespace front
