#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "front/cli/command_line.h"
#include "front/jobs/field_rules.h"

// Every option of the command line in one table: what the one pass over
// the arguments reads, and what --help lists, in its order.
namespace front {

// Which part of the program an option belongs to. Printing's options are
// read as the other modes' are, but their faults and conflicts are named
// first: a printing line gone wrong is told as such.
enum class OptionGroup { generation, printing, sending, program };

// The line as it is being read: the command, and what the checks after the
// last argument need to know.
struct OptionParse {
  CommandLine command;
  bool field_given[3] = {false, false, false};
  bool log_given = false;
  // Any argument that is not one of printing's: --ports and printing's
  // --from go alone.
  bool others_given = false;
  // --from is printing's with --print, the sending's without: which one is
  // known only after the last argument. Its value, none when it ended the
  // arguments.
  bool from_given = false;
  std::optional<std::string> from_value;
  // What ends the line before its checks: --help, --version, or the first
  // refusal outside printing's options.
  std::optional<CommandLine::Action> ending;
  std::string ending_refusal;
  // Each option given so far, by its long name, with the value it was
  // given (empty for an option without one): given again, it must say the
  // same.
  std::vector<std::pair<std::string_view, std::string>> given;

  // Keeps the first ending: the line is told by its first fault.
  void end(CommandLine::Action action, std::string refusal = {}) {
    if (ending) return;
    ending = action;
    ending_refusal = std::move(refusal);
  }
};

// One of the three values, and its name in messages.
struct FieldOption {
  FieldKind kind;
  const char* label;
};

struct Option {
  std::string_view name;             // "--calibration"
  std::string_view short_name = {};  // "-h"; empty when none
  // "MM" in --help; empty for an option without a value.
  std::string_view value_name = {};
  OptionGroup group = OptionGroup::program;
  // Takes |value| (none when the arguments ended, or for an option without
  // a value); returns the refusal line, or an empty text. Null for a line
  // of --help that is no option (--).
  std::string (*take)(const Option& option, const std::string_view* value,
                      OptionParse& parse) = nullptr;
  // Its lines in --help, '\n' between them; null when --help leaves it out
  // (an option for the tests or the benchmark).
  const char* help = nullptr;
  // The value it gives, for the three values; null for the others.
  const FieldOption* field = nullptr;

  bool takes_value() const { return !value_name.empty(); }
  bool takes_file_name() const { return value_name == "FICHIER"; }
};

// The option that |name| names ("--speed", "-h"), or null.
const Option* find_option(std::string_view name);

// Whether |argument| is one of the table's names ("--dry-run", "-h", "--"),
// alone or before "=" ("--speed=230").
bool names_an_option(std::string_view argument);

// The "Options :" lines of --help.
std::string options_help();

// The whole table, in the order --help lists it.
std::span<const Option> all_options();

}  // namespace front
