/*
 * Runs FileLines on files written to a temporary folder. open() reads a file to its end and either
 * refuses it with a message or leaves it rewound, for next() to give its lines. The tests cover
 * what each rule strips or keeps, the refusals with their line numbers, the length limit, the stop
 * request, and files rewritten between the check and the sending. Messages are compared as
 * ISO-8859-1, hence the _latin1 literals.
 */
#include "printer/file_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/display_text.h"
#include "test_support.h"
#include "text/latin1_literal.h"

namespace {

using namespace std::string_literals;

using printer::LineRead;
using printer::LineRules;

// Every line the source gives, with its line number in the file.
std::vector<std::pair<std::uint64_t, std::string>> all_lines(printer::FileLines& source) {
  std::vector<std::pair<std::uint64_t, std::string>> out;
  // A view into the source's own buffer, which the following next() overwrites: each line is
  // copied into |out| before the next is asked for.
  std::string_view text;
  std::uint64_t line = 0;
  LineRead read;
  while ((read = source.next(text, line)) == LineRead::line) out.emplace_back(line, text);
  // The loop also stops on a failed read, so the way it ended is checked too.
  EXPECT_EQ(read, LineRead::end) << source.error();
  return out;
}

// Lines that are not sent still count in the file's numbering: "M84" is the fourth line sent but
// has the number 8, and it is given although no line feed ends it.
TEST(FileLines, AnotherFileLosesCommentsCarriageReturnsAndBlankLines) {
  test_support::TempDir dir;
  const std::string path = dir.file("any.gcode");
  test_support::write_file(path,
                           "; sliced elsewhere\r\n"
                           "G28 ; home\r\n"
                           "\r\n"
                           "   \t\n"
                           "  M104 S200\t\n"
                           "G1 X10 Y10;move\n"
                           ";;;\n"
                           "M84");  // no line feed at the end
  printer::FileLines source;
  std::string error;
  ASSERT_TRUE(source.open(path, LineRules::cleaned, error)) << error;
  EXPECT_EQ(source.total_lines(), 4u);
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {
      {2, "G28"}, {5, "M104 S200"}, {6, "G1 X10 Y10"}, {8, "M84"}};
  EXPECT_EQ(all_lines(source), expected);
}

// Verbatim lines skip the cleaning, the control byte check and the command check; the refusal of
// numbered lines and of '*', and the length limit, still hold for them.
TEST(FileLines, TheProgramsOwnFileGoesAsItIs) {
  test_support::TempDir dir;
  const std::string path = dir.file("rodeza0.g");
  test_support::write_file(path, "G90\nG1 F600 X-70.000 Y72.000 Z0.000\nM109 S200\n");
  printer::FileLines source;
  std::string error;
  ASSERT_TRUE(source.open(path, LineRules::verbatim, error)) << error;
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {
      {1, "G90"}, {2, "G1 F600 X-70.000 Y72.000 Z0.000"}, {3, "M109 S200"}};
  EXPECT_EQ(all_lines(source), expected);
}

// The order of the checks shows in the cases: control bytes are looked for before the comment is
// cut, so a NUL inside a comment is refused, while a number is looked for after the blanks are
// stripped, so "  n7" is found. The cases with a NUL need the s suffix, as a plain literal would
// end at that byte.
TEST(FileLines, RefusesBeforeAnythingIsSentWithTheLineNumber) {
  const std::string longest_fitting = "G1" + std::string(95 - std::string("N1000 G1*255").size(), 'X');
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // ISO-8859-1
  } const cases[] = {
      {"numbered", "G28\nM104 S200\nN12 G1 X1\n", "x.g, ligne 3 : la ligne porte déjà un numéro"_latin1},
      {"numbered after blanks", "G28\n  n7 G1 X1\n", "x.g, ligne 2 : la ligne porte déjà un numéro"_latin1},
      {"checksum", "G28\nG1 X1*45\n", "x.g, ligne 2 : la ligne porte déjà une somme de contrôle"_latin1},
      {"too long", "G28\n" + longest_fitting + "\n" + longest_fitting + "XX\n",
       "x.g, ligne 3 : ligne trop longue pour l'imprimante (97 caractères"_latin1},
      {"nothing to print", "; only\n\n;comments\n", "x.g ne contient aucune ligne à imprimer"_latin1},
      {"NUL", "G28\nG1 X1\0\n"s, "x.g, ligne 2 : octet de contrôle 0x00"_latin1},
      {"NUL in a comment", "G28 ; \0\n"s, "x.g, ligne 1 : octet de contrôle 0x00"_latin1},
      {"escape", "G28\nM117 \x1B[2J\n", "x.g, ligne 2 : octet de contrôle 0x1B"_latin1},
      {"delete", "G28\x7F\n", "x.g, ligne 1 : octet de contrôle 0x7F"_latin1},
      {"vertical tab", "G28\n\n\v\n", "x.g, ligne 3 : octet de contrôle 0x0B"_latin1},
      {"text", "G28\nHello world\n", "x.g, ligne 2 : la ligne ne commence pas par une commande G, M ou T"_latin1},
      {"letter without number", "G28\nG X1\n", "x.g, ligne 2 : la ligne ne commence pas"_latin1},
      {"another letter", "; start\nX10 Y10\n", "x.g, ligne 2 : la ligne ne commence pas"_latin1},
      {"upper half only", "\xC3\xA9t\xC3\xA9\n", "x.g, ligne 1 : la ligne ne commence pas"_latin1},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    test_support::write_file(dir.file("x.g"), c.bytes);
    printer::FileLines source;
    std::string error;
    EXPECT_FALSE(source.open(dir.file("x.g"), LineRules::cleaned, error)) << c.name;
    // As a terminal gets it: the file's name through the display filter.
    const std::string shown = platform::display_as_latin1(error);
    // Searched for, not compared whole: a case may give only a part of the message.
    EXPECT_NE(shown.find(c.message), std::string::npos) << c.name << ": " << shown;
  }
}

TEST(FileLines, TheNumbersOfALongFileCountInItsLinesLength) {
  // 1,000 lines and the host's margin need four digits; 9,000 and the
  // margin need five: the same line fits in the first file only.
  const std::string line = "G1" + std::string(95 - std::string("N1000 G1*255").size(), 'X');
  for (const auto& [count, fits] : {std::pair{1000, true}, std::pair{9000, false}}) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += line + "\n";
    test_support::TempDir dir;
    test_support::write_file(dir.file("x.g"), bytes);
    printer::FileLines source;
    std::string error;
    EXPECT_EQ(source.open(dir.file("x.g"), LineRules::cleaned, error), fits) << count << error;
  }
}

TEST(FileLines, AMissingFileIsRefused) {
  test_support::TempDir dir;
  printer::FileLines source;
  std::string error;
  EXPECT_FALSE(source.open(dir.file("missing.g"), LineRules::cleaned, error));
  EXPECT_NE(error.find("impossible d'ouvrir"), std::string::npos) << error;
}

// The message comes from the kind of file that open() looks at once the path is opened, before any
// line is read.
TEST(FileLines, AFolderIsRefused) {
  test_support::TempDir dir;
  printer::FileLines source;
  std::string error;
  EXPECT_FALSE(source.open(dir.path(), LineRules::cleaned, error));
  EXPECT_NE(error.find("est un dossier"), std::string::npos) << error;
}

// What slicers write passes: UTF-8 in comments and messages, commands in
// either case, tabs and carriage returns.
TEST(FileLines, GCodeTextPasses) {
  test_support::TempDir dir;
  const std::string path = dir.file("x.g");
  test_support::write_file(path,
                           "; pièce « visière » \xE2\x80\x94 0,2 mm\r\n"
                           "M117 Impression de la visière\r\n"
                           "\tg28 ; à l'origine\n"
                           "T0\n"
                           "m104 S200\n");
  printer::FileLines source;
  std::string error;
  ASSERT_TRUE(source.open(path, LineRules::cleaned, error)) << error;
  // The file has five lines, but the first is only a comment and is not counted.
  EXPECT_EQ(source.total_lines(), 4u);
}

TEST(FileLines, ALongCheckEndsOnAStopRequest) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += "G1 X1\n";
  test_support::TempDir dir;
  test_support::write_file(dir.file("x.g"), bytes);
  for (const bool stop : {false, true}) {
    int asked = 0;
    printer::FileLines source;
    std::string error;
    // The empty first member is the shown path, so messages name the file from its own path.
    const bool opened = source.open(dir.file("x.g"), LineRules::cleaned, error, {{}, [&] {
      ++asked;
      return stop;
    }});
    EXPECT_EQ(opened, !stop) << error;
    // interrupted() tells a requested stop from a refusal of the file, as open() returns false for
    // both.
    EXPECT_EQ(source.interrupted(), stop);
    EXPECT_GT(asked, 0);
    if (stop) {
      EXPECT_NE(error.find("interrompue"), std::string::npos) << error;
    }
  }
}

// Lines appended once every checked line went out are not sent, and the
// end says so instead of calling the printed file a changed one.
TEST(FileLines, LinesAddedAfterTheLastSentEndThePrintAsPrinted) {
  test_support::TempDir dir;
  test_support::write_file(dir.file("x.g"), "G28\nM104 S200\nG1 X1\n");
  printer::FileLines source;
  std::string error;
  ASSERT_TRUE(source.open(dir.file("x.g"), LineRules::cleaned, error)) << error;
  EXPECT_FALSE(source.grew());
  // Rewritten while the source holds it open. open() dropped its block when it rewound, so next()
  // reads these bytes from the start.
  test_support::write_file(dir.file("x.g"), "G28\nM104 S200\nG1 X1\n; end\nG1 X2\n");
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {
      {1, "G28"}, {2, "M104 S200"}, {3, "G1 X1"}};
  EXPECT_EQ(all_lines(source), expected);
  // "; end" alone would not set this: skipped lines are passed over first, and it is "G1 X2", a
  // fourth line to send where three were counted, that does.
  EXPECT_TRUE(source.grew());
}

// Shows both ways a change is noticed: the file ends with two lines sent out of the three counted,
// or a line read again no longer passes its check. The lines before that point have already been
// given, which good_lines counts.
TEST(FileLines, AFileChangedAfterItsCheckStopsThePrint) {
  struct Case {
    const char* name;
    std::string then;
    std::size_t good_lines;
  } const cases[] = {
      {"a line less", "G28\nM104 S200\n", 2},
      {"a numbered line", "G28\nN5 M104 S200\nG1 X1\n", 1},
  };
  for (const Case& c : cases) {
    test_support::TempDir dir;
    test_support::write_file(dir.file("x.g"), "G28\nM104 S200\nG1 X1\n");
    printer::FileLines source;
    std::string error;
    ASSERT_TRUE(source.open(dir.file("x.g"), LineRules::cleaned, error)) << error;
    test_support::write_file(dir.file("x.g"), c.then);
    std::string_view text;
    std::uint64_t line = 0;
    std::size_t good = 0;
    LineRead read;
    while ((read = source.next(text, line)) == LineRead::line) ++good;
    EXPECT_EQ(read, LineRead::failed) << c.name;
    EXPECT_EQ(good, c.good_lines) << c.name;
    EXPECT_NE(source.error().find("a changé pendant l'impression"_latin1), std::string::npos)
        << c.name << ": " << source.error();
  }
}

}  // namespace
