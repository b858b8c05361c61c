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

// The program, reading the configuration file under |config_home| only
// and keeping its state there too.
std::string program_with(const TempDir& config_home) {
  return "LC_ALL=C.UTF-8 XDG_CONFIG_HOME=" + shell_quote(config_home.path()) +
         " XDG_STATE_HOME=" + shell_quote(config_home.path()) + " " + program;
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

// A file refused is refused before the port is opened: opening it restarts
// most boards. The port here is missing, so that a port opened first would
// be said instead of the file.
TEST(PrintRefusal, TheFileIsRefusedBeforeThePortIsOpened) {
  using namespace std::string_literals;
  TempDir dir;
  TempDir config_home;
  const std::string too_long = "G1 X" + std::string(95, '1') + "\n";
  // The start of an executable.
  test_support::write_file(dir.file("binary.g"), "\x7F" "ELF\x02\x01\x01\0\0\0\n\x03\0>\0"s);
  test_support::write_file(dir.file("empty.g"), "");
  test_support::write_file(dir.file("numbered.g"), "G28\nN5 G1 X1\n");
  test_support::write_file(dir.file("long.g"), "G28\n" + too_long);
  test_support::write_file(dir.file("notes.g"), "; a text\nG28\nPrint this slowly\n");
  ASSERT_EQ(run_shell(dir.path(), "mkdir folder.g && mkfifo pipe.g"), 0);
  struct Case {
    const char* file;
    const char* said;  // UTF-8, as the terminal shows it
  } const cases[] = {
      {"missing.g", "impossible d'ouvrir"},
      {"empty.g", "ne contient aucune ligne à imprimer"},
      {"numbered.g", "ligne 2 : la ligne porte déjà un numéro"},
      {"long.g", "ligne 2 : ligne trop longue"},
      {"folder.g", "est un dossier"},
      // Without a writer: refused at once, never waited on.
      {"pipe.g", "est un tube nommé"},
      {"binary.g", "ligne 1 : octet de contrôle 0x7F"},
      {"notes.g", "ligne 3 : la ligne ne commence pas par une commande G, M ou T"},
  };
  for (const Case& c : cases) {
    std::string errors;
    const std::string arguments = " --print ./ttyUSB9 --from " + std::string(c.file) +
                                  " --log print.log";
    EXPECT_EQ(run_shell(dir.path(), program_with(config_home) + arguments, &errors), 1)
        << c.file << ": " << errors;
    EXPECT_NE(errors.find(c.said), std::string::npos) << c.file << ": " << errors;
    EXPECT_EQ(errors.find("ttyUSB9"), std::string::npos) << c.file << ": " << errors;
    EXPECT_FALSE(test_support::file_exists(dir.file("print.log"))) << c.file;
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
