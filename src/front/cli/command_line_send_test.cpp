/*
 * Checks how parse_command_line settles lines with --send: each test hands it argument strings and
 * reads the CommandLine that comes back. The table crosses a URL or a host name with the other
 * options and expects an action, such as sending, opening the form or refusing. The second test
 * reads the flags that tell a typed value from a default.
 */
#include "front/cli/command_line.h"

#include <gtest/gtest.h>

namespace front {
namespace {

using Action = CommandLine::Action;

// --send takes a URL or a configured host's name, left for the file to
// settle; the line's modes and refusals are the same for both.
TEST(CommandLineSend, AValueWithoutSchemeNamesAHost) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    const char* host_name;  // null: none
    bool url;
  } cases[] = {
      {{"--send", "bureau", "--from", "visor.g"}, Action::send, "bureau", false},
      {{"--send", "bureau"}, Action::form, "bureau", false},
      {{"--calibration", "0", "--temperature", "200", "--speed", "230", "--send=bureau"},
       Action::generate, "bureau", false},
      {{"--send", "http://host", "--from", "visor.g"}, Action::send, nullptr, true},
      {{"--send", "192.168.1.20", "--start"}, Action::form, "192.168.1.20", false},
      {{"--send", "", "--from", "visor.g"}, Action::refuse, nullptr, false},
      {{"--send", "ftp://host", "--from", "visor.g"}, Action::refuse, nullptr, false},
      {{"--print", "atelier", "--send", "bureau"}, Action::refuse, nullptr, false},
      {{"--start", "--from", "visor.g"}, Action::refuse, nullptr, false},
  };
  for (const Case& c : cases) {
    // The second argument labels the trace, so a row needs at least two.
    SCOPED_TRACE(c.arguments[1]);
    CommandLine command = parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action) << command.error;
    if (c.action == Action::refuse) continue;
    // A null host_name must become nullopt before the comparison: building a std::string from a
    // null pointer is undefined.
    EXPECT_EQ(command.send.host_name, c.host_name ? std::optional<std::string>(c.host_name)
                                                  : std::nullopt);
    EXPECT_EQ(command.send.url.has_value(), c.url);
  }
}

TEST(CommandLineSend, StorageAndBaudSayWhetherTheyWereGiven) {
  CommandLine named = parse_command_line({"--send", "bureau", "--from", "visor.g"});
  EXPECT_FALSE(named.send.storage_given);
  CommandLine storage =
      parse_command_line({"--send", "bureau", "--from", "visor.g", "--storage", "usb"});
  EXPECT_TRUE(storage.send.storage_given);
  // The slash in the storage name is what gets refused; the same line without --storage opens the
  // form, as the table above shows.
  EXPECT_EQ(parse_command_line({"--send", "bureau", "--storage", "a/b"}).action,
            Action::refuse);
  EXPECT_FALSE(parse_command_line({"--print", "atelier"}).print.baud_given);
  EXPECT_TRUE(parse_command_line({"--print", "atelier", "--baud", "115200"}).print.baud_given);
}

}  // namespace
}  // namespace front
