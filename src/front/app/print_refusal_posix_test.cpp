// The print's refusals, all before anything is generated or opened.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "test_support.h"

namespace {

using e2e_support::program;
using e2e_support::usual;
using test_support::directory_entries;
using test_support::run_shell;
using test_support::shell_quote;
using test_support::TempDir;

// The program, reading the configuration file under |config_home| only.
std::string program_with(const TempDir& config_home) {
  return "LC_ALL=C.UTF-8 XDG_CONFIG_HOME=" + shell_quote(config_home.path()) + " " + program;
}

TEST(PrintRefusal, RefusesBeforeWritingAnything) {
  TempDir dir;
  TempDir config_home;
  test_support::write_file(dir.file("plain.txt"), "G28\n");
  ASSERT_EQ(run_shell(dir.path(), "mkfifo pipe"), 0);
  struct Case {
    std::string arguments;
    int status;
    const char* said;  // UTF-8, as the terminal shows it
  } cases[] = {
      {usual + " --print ./ttyUSB9", 1, "le port ./ttyUSB9 n'existe pas"},
      // A port without '/' would read as a printer's name.
      {usual + " --print ./plain.txt", 1, "n'est pas un port série, c'est un fichier ordinaire"},
      {usual + " --print ./pipe", 1, "c'est un tube nommé"},
      {usual + " --print ./ttyUSB9 --output pipe", 2, "est un tube ou un périphérique"},
      {usual + " --print ./ttyUSB9 --baud vite", 2, "--baud"},
      {" --print ./ttyUSB9 --from plain.txt", 1, "le port ./ttyUSB9 n'existe pas"},
  };
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(run_shell(dir.path(), program_with(config_home) + c.arguments, &errors),
              c.status)
        << c.arguments << ": " << errors;
    EXPECT_NE(errors.find(c.said), std::string::npos) << c.arguments << ": " << errors;
    std::vector<std::string> left = directory_entries(dir.path());
    EXPECT_EQ(left.size(), 2u) << c.arguments;  // plain.txt and pipe, nothing more
  }
}

// --print NAME takes the port and baud of a printer of the file; a name the
// file does not have is refused, naming the file; a broken file refuses
// only the lines that read it.
TEST(PrintRefusal, APrinterByItsNameInTheConfigurationFile) {
  TempDir dir;
  test_support::write_file(dir.file("plain.txt"), "G28\n");
  TempDir config_home;
  const std::string config = config_home.file("visor-gcode/config");
  ASSERT_EQ(::mkdir(config_home.file("visor-gcode").c_str(), 0700), 0);
  auto write_config = [&](const std::string& text) {
    test_support::write_file(config, text);
    ::chmod(config.c_str(), 0600);
  };
  struct Case {
    const char* config;  // the file's text
    std::string arguments;
    int status;
    std::string said;  // UTF-8, as the terminal shows it
  } cases[] = {
      {"[printer atelier]\nport = ./ttyUSB9\nbaud = 250000\n",
       " --print atelier --from plain.txt", 1, "le port ./ttyUSB9 n'existe pas"},
      {"[printer atelier]\nport = ./ttyUSB9\n", " --print garage --from plain.txt", 2,
       "visor-gcode: --print: \"garage\" n'est ni un port"},
      {"[printer atelier]\nport = ./ttyUSB9\n", usual + " --print garage", 2, config},
      {"[printer atelier]\nprot = ./ttyUSB9\n", " --print atelier --from plain.txt", 2,
       config + ", ligne 2: "},
      {"[printer atelier]\nprot = ./ttyUSB9\n", " --ports", 2, config + ", ligne 2: "},
      {"[printer atelier]\nprot = ./ttyUSB9\n", " --print ./ttyUSB8 --from plain.txt", 1,
       "le port ./ttyUSB8 n'existe pas"},
  };
  for (const Case& c : cases) {
    write_config(c.config);
    std::string errors;
    EXPECT_EQ(run_shell(dir.path(), program_with(config_home) + c.arguments, &errors),
              c.status)
        << c.arguments << ": " << errors;
    EXPECT_NE(errors.find(c.said), std::string::npos) << c.arguments << ": " << errors;
    EXPECT_EQ(directory_entries(dir.path()).size(), 1u) << c.arguments;  // plain.txt
  }
}

}  // namespace
