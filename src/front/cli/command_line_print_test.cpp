/*
 * Checks how printing over a serial port is asked for and how its port is found. Argument lists go
 * through parse_command_line, and the tests look at the action chosen, the print options filled
 * in, or the error text of a refusal. The port tests skip the parser: they give hand-written lists
 * of found ports to choose_automatic_port and ports_listing, so the expected results do not depend
 * on the machine's own ports. The tests share only constant values and can run in any order.
 */
#include <gtest/gtest.h>

#include "front/jobs/automatic_port.h"
#include "front/cli/command_line.h"

namespace front {
namespace {

using Action = CommandLine::Action;

// A full set of values: with it --print generates a file, without it the form comes first.
const std::vector<std::string> values = {"--calibration", "0", "--temperature", "200",
                                         "--speed", "230"};

std::vector<std::string> with_values(std::vector<std::string> more) {
  std::vector<std::string> arguments = values;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The same --print leads to three actions: generate with values, form without them, print_file
// with --from. Both spellings, "--baud 250000" and "--baud=250000", are covered.
TEST(CommandLinePrint, ChoosesTheModeOfThePrint) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
  } cases[] = {
      {with_values({"--print", "/dev/ttyUSB0"}), Action::generate},
      {{"--print", "/dev/ttyUSB0"}, Action::form},
      {{"--print=COM3", "--baud=250000", "--from", "visor.g"}, Action::print_file},
      {{"--ports"}, Action::list_ports},
  };
  for (const Case& c : cases) {
    CommandLine command = parse_command_line(c.arguments);
    EXPECT_EQ(command.action, c.action) << command.error;
  }
  CommandLine command = parse_command_line(
      with_values({"--print", "auto", "--baud", "250000", "--log", "print.log"}));
  EXPECT_TRUE(command.print.print);
  // The parser keeps "auto" as plain text; choose_automatic_port is what turns a list of ports
  // into one.
  EXPECT_EQ(command.print.port, "auto");
  EXPECT_EQ(command.print.baud, 250000);
  EXPECT_EQ(command.print.log_path, "print.log");
  // Without the options, the defaults are 115200 baud and a 128-byte receive buffer.
  EXPECT_EQ(parse_command_line(with_values({"--print", "P"})).print.baud, 115200);
  EXPECT_EQ(parse_command_line(with_values({"--print", "P", "--rx-buffer", "64"})).print.receive_buffer_bytes, 64u);
  EXPECT_EQ(parse_command_line(with_values({"--print", "P"})).print.receive_buffer_bytes, 128u);
}

// |named| is a text the error must contain, so the user learns which option is at fault. "115200x"
// and "1e3" begin with valid digits: a parser that stopped at the first other character would take
// them as 115200 and 1.
TEST(CommandLinePrint, RefusesWhatDoesNotGoWithAPrint) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {with_values({"--print", "P", "--baud", "fast"}), "--baud"},
      {with_values({"--print", "P", "--baud", "-9600"}), "--baud"},
      {with_values({"--print", "P", "--baud", "115200x"}), "--baud"},
      {with_values({"--print", "P", "--rx-buffer", "16"}), "--rx-buffer"},
      {with_values({"--print", "P", "--rx-buffer", "1e3"}), "--rx-buffer"},
      {with_values({"--print", "P", "--rx-buffer", "70000"}), "--rx-buffer"},
      {with_values({"--rx-buffer", "256"}), "avec --print"},
      {with_values({"--print", "P", "--send", "http://host"}), "--send"},
      {with_values({"--print", "P", "--output", "-"}), "sortie standard"},
      {with_values({"--print", "P", "--dry-run"}), "--dry-run"},
      {with_values({"--print"}), "--print demande"},
      {with_values({"--baud", "250000"}), "avec --print"},
      {{"--from", "visor.g"}, "avec --print"},
      {with_values({"--print", "P", "--from", "visor.g"}), "--from"},
      {{"--ports", "--print", "P"}, "--ports"},
  };
  for (const Case& c : cases) {
    CommandLine command = parse_command_line(c.arguments);
    EXPECT_EQ(command.action, Action::refuse) << c.named;
    EXPECT_NE(command.error.find(c.named), std::string::npos) << command.error;
  }
}

TEST(AutomaticPort, TakesTheOnlyPortAndCountsALinkWithItsDeviceOnce) {
  // The second member is the device a link leads to, empty for a device itself. These two entries
  // are therefore one port, and the link's name is the one chosen.
  std::vector<platform::FoundSerialPort> one = {
      {"/dev/serial/by-id/usb-Magis-if00", "/dev/ttyUSB0"}, {"/dev/ttyUSB0", ""}};
  std::string chosen, error;
  ASSERT_TRUE(choose_automatic_port(one, chosen, error)) << error;
  EXPECT_EQ(chosen, "/dev/serial/by-id/usb-Magis-if00");

  EXPECT_FALSE(choose_automatic_port({}, chosen, error));
  EXPECT_NE(error.find("aucun port"), std::string::npos) << error;

  // With two distinct ports nothing is chosen, and the error names both so that the user can pick
  // one.
  std::vector<platform::FoundSerialPort> two = {{"/dev/ttyACM0", ""}, {"/dev/ttyUSB0", ""}};
  EXPECT_FALSE(choose_automatic_port(two, chosen, error));
  EXPECT_NE(error.find("/dev/ttyACM0"), std::string::npos) << error;
  EXPECT_NE(error.find("/dev/ttyUSB0"), std::string::npos) << error;
}

// --ports: a printer of the file beside the port it names, by the link or
// by the device behind it.
TEST(PortsListing, NamesTheConfiguredPrintersAtEachPort) {
  // "atelier" names the device, so it shows at the link and at the device; "garage" names the link
  // and shows only there. The port of "ailleurs" was not found, so that printer is not listed.
  settings::Config config;
  config.printers = {{"atelier", "/dev/ttyUSB0", 250000},
                     {"garage", "/dev/serial/by-id/usb-Magis-if00", {}},
                     {"ailleurs", "/dev/ttyACM3", {}}};
  std::vector<platform::FoundSerialPort> found = {
      {"/dev/serial/by-id/usb-Magis-if00", "/dev/ttyUSB0"}, {"/dev/ttyUSB0", ""},
      {"/dev/ttyACM0", ""}};
  // \x01 and \x02 enclose each name. The literal is split before "atelier" because its "a" is a
  // hexadecimal digit and would be read as part of the \x01 escape; the "g" of "garage" is not.
  EXPECT_EQ(ports_listing(found, config),
            "\x01/dev/serial/by-id/usb-Magis-if00\x02 -> \x01/dev/ttyUSB0\x02  "
            "(\x01" "atelier\x02, \x01garage\x02)\n"
            "\x01/dev/ttyUSB0\x02  (\x01" "atelier\x02)\n"
            "\x01/dev/ttyACM0\x02\n");
}

}  // namespace
}  // namespace front
