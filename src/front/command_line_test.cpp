/*
 * Checks how an argument list becomes an action: the form, a generation, a refusal, help or the
 * version. The tests call the parser directly through parse() instead of starting the program.
 * They then look at the parts of the result that go with the action: value texts and output path
 * for a generation, the message for a refusal.
 */
#include "front/command_line.h"

#include <gtest/gtest.h>

namespace front {
namespace {

using Action = CommandLine::Action;

CommandLine parse(std::vector<std::string> arguments) {
  return parse_command_line(arguments);
}

TEST(CommandLine, NoArgumentsMeansTheForm) {
  EXPECT_EQ(parse({}).action, Action::form);
}

TEST(CommandLine, TakesTheThreeValuesAsTyped) {
  // Both spellings are mixed, a separate argument and one joined by an equals sign. The value
  // -12.5 must not be taken for an option because of its dash, and 0200 keeps its leading zero.
  CommandLine c = parse({"--calibration", "-12.5", "--temperature", "0200",
                         "--speed=230", "--output", "out.g"});
  ASSERT_EQ(c.action, Action::generate) << c.error;
  EXPECT_EQ(toolpath::field_text(c.values.calibration), "-12.5");
  EXPECT_EQ(toolpath::field_text(c.values.temperature), "0200");
  EXPECT_EQ(toolpath::field_text(c.values.speed), "230");
  EXPECT_EQ(c.output_path, "out.g");
  EXPECT_EQ(parse({"--calibration", "0", "--temperature", "200", "--speed", "230"}).output_path,
            "rodeza0.g");
  // A calibration given but empty is accepted, whereas an option left out is refused, as the case
  // without --speed shows below.
  EXPECT_EQ(parse({"--calibration=", "--temperature", "200", "--speed", "230"}).action,
            Action::generate);
}

TEST(CommandLine, RefusesWhatTheFormRefuses) {
  // The speed 0000000230 is in range as a number but has ten characters, and a value's array of
  // ten holds nine and the final zero.
  struct Case {
    std::vector<std::string> arguments;
    const char* named;  // what the one-line message must mention
  } cases[] = {
      {{"--calibration", "250", "--temperature", "200", "--speed", "230"}, "-40 et 200"},
      {{"--calibration", "1.2.3", "--temperature", "200", "--speed", "230"}, "--calibration"},
      {{"--calibration", "0", "--temperature", "-200", "--speed", "230"}, "170 et 270"},
      {{"--calibration", "0", "--temperature", "200", "--speed", "601"}, "80 et 600"},
      {{"--calibration", "0", "--temperature", "200", "--speed", "0000000230"}, "--speed"},
      {{"--calibration", "0", "--temperature", "200"}, "--speed"},
      {{"--calibration"}, "--calibration"},
      {{"--calibration", "0", "--temperature", "200", "--speed", "230", "--colour"}, "--colour"},
      {{"--calibration", "0", "--temperature", "200", "--speed", "230", "--output", ""}, "--output"},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.action, Action::refuse) << c.named;
    EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, Action::help);
  // Help wins even though the temperature and speed are missing, which would otherwise be refused.
  EXPECT_EQ(parse({"--calibration", "0", "-h"}).action, Action::help);
  EXPECT_EQ(parse({"--version"}).action, Action::version);
}

}  // namespace
}  // namespace front
