/*
 * Pins down what parse_command_line makes of a whole line: the action it chooses, the values it
 * keeps and the wording of its refusals. Many tests walk a table of argument lists, each with a
 * fragment that the refusal must contain, so a message may change around that fragment. Accented
 * fragments are written as Latin-1 to match the messages byte for byte, and \x01 and \x02 mark the
 * ends of a quoted text. Rows that need the three values get them from a small lambda that appends
 * the row's own options.
 */
#include "front/cli/command_line.h"

#include <gtest/gtest.h>

#include "platform/display_text.h"
#include "text/latin1_literal.h"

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
  CommandLine c = parse({"--calibration", "-12.5", "--temperature", "0200",
                         "--speed=230", "--output", "out.g"});
  ASSERT_EQ(c.action, Action::generate) << c.error;
  EXPECT_EQ(toolpath::field_text(c.values.calibration), "-12.5");
  // The leading zero must survive: the field keeps its text, not the number 200.
  EXPECT_EQ(toolpath::field_text(c.values.temperature), "0200");
  EXPECT_EQ(toolpath::field_text(c.values.speed), "230");
  EXPECT_EQ(c.output_path, "out.g");
  // Without --output the path is still filled, with the default name, so output_path alone does
  // not tell whether the option was typed.
  EXPECT_EQ(parse({"--calibration", "0", "--temperature", "200", "--speed", "230"}).output_path,
            "rodeza0.g");
}

TEST(CommandLine, RefusesWhatTheFormRefuses) {
  // 250 and 601 lie outside their ranges, while the speed 0000000230 is in range but ten
  // characters long where nine are accepted. A range refusal names both limits and the option, so
  // a row may look for either.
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

// What a script passes only by mistake: the form would read its leading
// number, the command line refuses it with the field's message.
TEST(CommandLine, RefusesMalformedNumbers) {
  // Joining the value with "=" binds even an empty string to the option, so each text reaches the
  // field's own check. "5,0" is refused because the decimal mark is a point.
  for (const char* value : {"", "-", ".", "5-", "1-2", "5,0", "+5", " 5", "5 ", "-."}) {
    CommandLine parsed =
        parse({std::string("--calibration=") + value, "--temperature", "200", "--speed", "230"});
    EXPECT_EQ(parsed.action, Action::refuse) << '"' << value << '"';
    EXPECT_NE(parsed.error.find("refusée pour calibrage plateau"_latin1), std::string::npos)
        << parsed.error;
  }
  // These look odd but are numbers: a point may open or close the text and zeros may lead. -040 is
  // -40, the lower limit itself, which is thus accepted.
  for (const char* value : {"12.", ".5", "-0.5", "-040", "0012.5"}) {
    CommandLine parsed =
        parse({"--calibration", value, "--temperature", "0200", "--speed", "0230"});
    EXPECT_EQ(parsed.action, Action::generate) << value << ": " << parsed.error;
    EXPECT_EQ(toolpath::field_text(parsed.values.calibration), value);
  }
}

// A refused value or option is the user's own bytes: shown as names are,
// it can neither drive the terminal nor come out double-encoded.
TEST(CommandLine, RefusedTextsAreShownSafely) {
  // The rows pair raw argument bytes with what must be displayed. A control byte comes out as a
  // visible escape, ESC as the four characters \x1B. Valid UTF-8, such as the Arabic digits of the
  // second row, passes through unchanged. In the fourth row the lone byte E9 is é in Latin-1 but
  // not valid UTF-8, so it is escaped too.
  struct Case {
    std::vector<std::string> arguments;
    const char* shown;  // as a UTF-8 terminal gets it
  } cases[] = {
      {{"--calibration", "1\x1B[2J"}, "\"1\\x1B[2J\""},
      {{"--calibration", "\xD9\xA2\xD9\xA0\xD9\xA0"}, "\"\xD9\xA2\xD9\xA0\xD9\xA0\""},
      {{"--speed", "\xEF\xBC\x90"}, "\"\xEF\xBC\x90\""},
      {{"--speed", "2é30\r"_latin1}, "\"2\\xE930\\x0D\""_latin1},
      {{"--col\x07our"}, "\"--col\\x07our\""},
      {{"--\xC3\xA9"}, "\"--\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse(c.arguments);
    ASSERT_EQ(parsed.action, Action::refuse);
    // The refusal holds \x01 and \x02 around the quoted text; the conversion must take them out,
    // as the byte check below would fail on either.
    std::string shown = platform::display_as_utf8(parsed.error);
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    // Where char is signed, the bytes of a UTF-8 sequence are negative; without the first test
    // they would count as control bytes.
    for (char byte : shown) EXPECT_FALSE(byte >= 0 && byte < 0x20) << shown;
  }
}

TEST(CommandLine, SummaryOptions) {
  std::vector<std::string> usual = {"--calibration", "0", "--temperature", "200", "--speed", "230"};
  // Appends a row's options to a copy of the three values, so no row carries over into the next
  // and a refusal comes from what was added.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = usual;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return parse(arguments);
  };
  CommandLine plain = with({});
  EXPECT_FALSE(plain.json);
  EXPECT_FALSE(plain.dry_run);
  EXPECT_TRUE(plain.summarize);
  CommandLine both = with({"--json", "--dry-run"});
  ASSERT_EQ(both.action, Action::generate) << both.error;
  EXPECT_TRUE(both.json);
  EXPECT_TRUE(both.dry_run);
  EXPECT_FALSE(with({"--no-summary"}).summarize);
  // With a named file the JSON has standard output to itself, so this pair is accepted where
  // "--output -" below is not.
  EXPECT_EQ(with({"--json", "--output", "out.g"}).action, Action::generate);

  struct Refused {
    std::vector<std::string> more;
    const char* named;
  } refused[] = {
      // Standard output would mix the JSON and the G-code.
      {{"--json", "--output", "-"}, "--output -"},
      {{"--dry-run", "--output", "out.g"}, "--output"},
      {{"--no-summary", "--json"}, "--no-summary"},
      {{"--dry-run", "--no-summary"}, "--no-summary"},
      {{"--json=yes"}, "--json"},
  };
  for (const Refused& r : refused) {
    CommandLine parsed = with(r.more);
    EXPECT_EQ(parsed.action, Action::refuse) << r.named;
    EXPECT_NE(parsed.error.find(r.named), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, Action::help);
  // Help wins over an unfinished line: without -h, this one would be refused for the values it
  // lacks.
  EXPECT_EQ(parse({"--calibration", "0", "-h"}).action, Action::help);
  EXPECT_EQ(parse({"--version"}).action, Action::version);
  EXPECT_EQ(parse({"-V"}).action, Action::version);
}

// The usage in the French form, with what a user needs to write a command.
TEST(CommandLine, UsageNamesUnitsExamplesAndExitStatuses) {
  // The local takes the function's name from its own initializer on, so the call must be written
  // front::usage_text. Of the place's two strings, the loop below looks for the second, the short
  // form with "~".
  const std::string usage_text = front::usage_text(settings::ConfigPlace{
      "/home/ana/.config/visor-gcode/config", "~/.config/visor-gcode/config"});
  EXPECT_TRUE(usage_text.starts_with("Utilisation : visor-gcode\n")) << usage_text;
  for (const char* part : {"en mm, de -40 à 200"_latin1, "en °C, de 170 à 270"_latin1,
                           "en mm/min, de 80 à 600"_latin1, "Exemples :\n",
                           "  visor-gcode --calibration 0 --temperature 200 --speed 230\n",
                           "Codes de retour :\n", "  2  ligne de commande refusée\n"_latin1,
                           "  130  arrêté par Ctrl-C (SIGINT)"_latin1, "  143  arrêté par SIGTERM"_latin1,
                           "-V, --version", "  --  ", "--print PORT|NOM", "--send URL|NOM",
                           "de \x01~/.config/visor-gcode/config\x02\n"})
    EXPECT_NE(usage_text.find(part), std::string::npos) << part;
  // With no configuration place there is no path to quote, and the usage names the two environment
  // variables instead.
  EXPECT_NE(front::usage_text(std::nullopt).find("ni XDG_CONFIG_HOME ni HOME"),
            std::string::npos);
}

TEST(CommandLine, DoubleDashEndsTheOptionsAndStrayArgumentsAreNamedSo) {
  std::vector<std::string> usual = {"--calibration", "0", "--temperature", "200", "--speed", "230"};
  std::vector<std::string> ended = usual;
  ended.push_back("--");
  // A closing "--" adds nothing: the line generates as it would without it, and "--" alone opens
  // the form like an empty line.
  EXPECT_EQ(parse(ended).action, Action::generate) << parse(ended).error;
  EXPECT_EQ(parse({"--"}).action, Action::form);

  // "--" turns --help into a plain argument, and as the program takes none it is refused instead
  // of showing the help. "-" means standard output as the value of --output; by itself it is one
  // argument too many.
  struct Case {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {{"rodeza0.g"}, "argument en trop \"\x01rodeza0.g\x02\""},
      {{"--", "--help"}, "argument en trop \"\x01--help\x02\""},
      {{"-"}, "argument en trop"},
      {{"--calibration", "0", "--", "x"}, "argument en trop"},
      // A name with a control character reaches the terminal escaped.
      {{"a\x1B[2J"}, "a\\x1B[2J"},
      {{"--colour"}, "option inconnue"},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse(c.arguments);
    EXPECT_EQ(parsed.action, Action::refuse) << c.named;
    EXPECT_NE(parsed.error.find(c.named), std::string::npos) << parsed.error;
  }
}

// "--" ends every option, printing's too: what follows is a value even
// when it looks like an option, and the program takes none. What a line
// before "--" says stays as it was.
TEST(CommandLine, DoubleDashEndsEveryOption) {
  const std::vector<std::string> usual = {"--calibration", "0", "--temperature", "200",
                                          "--speed", "230"};
  auto with_usual = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = usual;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  // The refusals follow an order. An option or value refused while reading comes first, as with
  // --calibration 250. Next come printing options that do not fit together, so "--ports -- x" is
  // refused for --ports and not for x. A stray argument comes after these, and of several the
  // first is quoted: in "--print P -- --baud 250000" it is --baud.
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    const char* refusal;  // part of the refusal line, for Action::refuse
  } cases[] = {
      // After "--", options are values, so one too many.
      {{"--", "--ports"}, Action::refuse, "argument en trop \"\x01--ports\x02\""},
      {{"--", "--bogus"}, Action::refuse, "argument en trop \"\x01--bogus\x02\""},
      {{"--", "--print", "P"}, Action::refuse, "argument en trop \"\x01--print\x02\""},
      {{"--", "-h"}, Action::refuse, "argument en trop"},
      {{"--", "--"}, Action::refuse, "argument en trop \"\x01--\x02\""},
      {{"--print", "P", "--", "--baud", "250000"}, Action::refuse,
       "argument en trop \"\x01--baud\x02\""},
      {with_usual({"--", "--send", "http://host"}), Action::refuse, "argument en trop"},
      // "--" at the end changes nothing.
      {{"--"}, Action::form, nullptr},
      {with_usual({"--"}), Action::generate, nullptr},
      {with_usual({"--print", "P", "--"}), Action::generate, nullptr},
      {{"--print", "P", "--"}, Action::form, nullptr},
      {{"--ports", "--"}, Action::list_ports, nullptr},
      {{"--print", "P", "--from", "visor.g", "--"}, Action::print_file, nullptr},
      {{"--send", "http://host", "--"}, Action::form, nullptr},
      // Refusals of the line before "--" stay, printing's first.
      {{"--ports", "--", "x"}, Action::refuse, "--ports s'emploie seul"},
      {{"--baud", "250000", "--"}, Action::refuse, "--baud et --log vont avec --print"},
      {{"--calibration", "250", "--", "--ports"}, Action::refuse, "-40 et 200"},
      {{"--print", "P", "--from", "visor.g", "--", "x"}, Action::refuse,
       "--from imprime un fichier existant"},
      {{"--colour", "--", "--print", "P"}, Action::refuse, "option inconnue"},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse(c.arguments);
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    EXPECT_EQ(parsed.action, c.action) << line << parsed.error;
    if (c.refusal) {
      EXPECT_NE(parsed.error.find(c.refusal), std::string::npos) << parsed.error;
    }
  }
}

// An option's value is the next argument, whatever it looks like: one pass
// reads the line once, so no option hides in another one's value. When that
// value is one of the program's own options, a value was forgotten: the line
// is refused ("--output --dry-run" would write a file named so).
TEST(CommandLine, AnOptionWhereAValueShouldBeIsRefused) {
  const std::vector<std::string> usual = {"--calibration", "0", "--temperature", "200",
                                          "--speed", "230"};
  auto with_usual = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = usual;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  // One of the program's options is recognised in the value's place however it is spelled: after a
  // space, joined with "=", as the short -h, or with a value of its own as in --speed=240.
  // --colour is in no row of the option table, so here it is a plain file name, though by itself
  // it would be an unknown option. -5 and "-" are no option names either.
  struct Case {
    std::vector<std::string> arguments;
    const char* refusal;  // part of the refusal line; null when accepted
  } cases[] = {
      {with_usual({"--output", "--dry-run"}),
       "--output demande une valeur, pas l'option \"\x01--dry-run\x02\" (pour un fichier de "
       "ce nom: \x01./--dry-run\x02)"},
      {with_usual({"--output=--ports"}), "pas l'option \"\x01--ports\x02\""},
      {with_usual({"--output", "--"}), "pas l'option \"\x01--\x02\""},
      {with_usual({"--output", "-h"}), "pas l'option \"\x01-h\x02\""},
      {with_usual({"--output", "--speed=240"}), "pas l'option \"\x01--speed=240\x02\""},
      {{"--calibration", "--print", "P"}, "--calibration demande une valeur"},
      {with_usual({"--send", "--start"}), "--send demande une valeur, pas l'option"},
      {{"--print", "--baud", "250000"}, "--print demande une valeur"},
      {{"--print", "P", "--from", "--log", "x"}, "--from demande une valeur"},
      // A name that is not ours stays a name, and "./" makes any name one.
      {with_usual({"--output", "./--dry-run"}), nullptr},
      {with_usual({"--output", "--colour"}), nullptr},
      {with_usual({"--output", "-"}), nullptr},
      {{"--calibration", "-5", "--temperature", "200", "--speed", "230"}, nullptr},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse(c.arguments);
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    if (!c.refusal) {
      EXPECT_EQ(parsed.action, Action::generate) << line << parsed.error;
      continue;
    }
    ASSERT_EQ(parsed.action, Action::refuse) << line;
    EXPECT_NE(parsed.error.find(c.refusal), std::string::npos) << line << parsed.error;
    // For "--output=--ports" this shows that the word taken as a value was not also run as an
    // option.
    EXPECT_FALSE(parsed.print.list_ports) << line;
  }
  // The "./" is kept in the path, so the file lands in the working directory under a name that
  // looks like an option.
  EXPECT_EQ(parse(with_usual({"--output", "./--dry-run"})).output_path, "./--dry-run");
  // The advice to write "./" suits file names; --send takes a URL or a host name, so its refusal
  // leaves it out.
  EXPECT_EQ(parse(with_usual({"--send", "--start"})).error.find("pour un fichier"),
            std::string::npos);
}

// The same option twice must say the same thing twice: the last value
// silently winning hides a mistake of the line.
TEST(CommandLine, AnOptionGivenTwiceWithTwoValuesIsRefused) {
  const std::vector<std::string> usual = {"--calibration", "0", "--temperature", "200",
                                          "--speed", "230"};
  auto with_usual = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = usual;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  // Where with_usual is called the three values come first, so a single "--speed=240" is already a
  // second speed after 230. The values are compared, not the spelling: "--output a.g" and
  // "--output=a.g" agree. In the last row the second --output has no value, and that is reported
  // rather than a repeat. The literals are split after \x01 because "a" and "b" are hex digits and
  // would be read into the escape.
  struct Case {
    std::vector<std::string> arguments;
    const char* refusal;  // part of the refusal line; null when accepted
  } cases[] = {
      {with_usual({"--output", "a.g", "--output", "b.g"}),
       "--output est donné deux fois, avec deux valeurs: \"\x01" "a.g\x02\" puis "
       "\"\x01" "b.g\x02\""_latin1},
      {with_usual({"--speed=240"}), "--speed est donné deux fois"_latin1},
      // The file prints the speed as typed: 0230 is another file.
      {with_usual({"--speed", "0230"}), "--speed est donné deux fois"_latin1},
      {{"--print", "P", "--print", "Q"}, "--print est donné deux fois"_latin1},
      {{"--print", "P", "--baud", "115200", "--baud", "250000"},
       "--baud est donné deux fois"_latin1},
      {{"--print", "P", "--from", "a.g", "--from", "b.g"}, "--from est donné deux fois"_latin1},
      {{"--send", "http://h", "--from", "a.g", "--from", "b.g"},
       "--from est donné deux fois"_latin1},
      {with_usual({"--send", "http://a", "--send", "http://b"}),
       "--send est donné deux fois"_latin1},
      // Said the same way twice, it is said once.
      {with_usual({"--output", "a.g", "--output=a.g"}), nullptr},
      {with_usual({"--calibration", "0", "--json", "--json"}), nullptr},
      {with_usual({"--output", "a.g", "--output"}), "--output demande"},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse(c.arguments);
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    if (!c.refusal) {
      EXPECT_EQ(parsed.action, Action::generate) << line << parsed.error;
      continue;
    }
    ASSERT_EQ(parsed.action, Action::refuse) << line;
    EXPECT_NE(parsed.error.find(c.refusal), std::string::npos) << line << parsed.error;
  }
  EXPECT_EQ(parse(with_usual({"--output", "a.g", "--output=a.g"})).output_path, "a.g");
}

// What follows "=" may be a secret typed after a wrong name: a refusal
// names the option only.
TEST(CommandLine, AnOptionsValueIsNeverRepeatedWhenTheOptionIsRefused) {
  // The first three rows use names that are not in the option table, where the key's option is
  // --api-key-file; the refusal cuts the argument at "=" before quoting it. The later rows are
  // real options that take no value: --help=SECRETX is refused instead of showing the help.
  struct Case {
    std::vector<std::string> arguments;
    const char* refusal;
  } cases[] = {
      {{"--api-key=SECRETX"}, "option inconnue \"\x01--api-key\x02\""},
      {{"--api-key=SECRETX", "--", "x"}, "option inconnue \"\x01--api-key\x02\""},
      {{"-k=SECRETX"}, "option inconnue \"\x01-k\x02\""},
      {{"--help=SECRETX"}, "--help ne prend pas de valeur"},
      {{"--json=SECRETX"}, "--json ne prend pas de valeur"},
      {{"--start=SECRETX", "--send", "http://h"}, "--start ne prend pas de valeur"},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse(c.arguments);
    ASSERT_EQ(parsed.action, Action::refuse) << c.arguments[0];
    EXPECT_NE(parsed.error.find(c.refusal), std::string::npos) << parsed.error;
    EXPECT_EQ(parsed.error.find("SECRETX"), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace front
