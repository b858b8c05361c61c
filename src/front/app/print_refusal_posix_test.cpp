// The print's refusals, all before anything is generated or opened.

#include <string>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "test_support.h"

namespace {

using e2e_support::program;
using e2e_support::usual;
using test_support::directory_entries;
using test_support::run_shell;
using test_support::TempDir;

TEST(PrintRefusal, RefusesBeforeWritingAnything) {
  TempDir dir;
  test_support::write_file(dir.file("plain.txt"), "G28\n");
  ASSERT_EQ(run_shell(dir.path(), "mkfifo pipe"), 0);
  struct Case {
    std::string arguments;
    int status;
    const char* said;  // UTF-8, as the terminal shows it
  } cases[] = {
      {usual + " --print ./ttyUSB9", 1, "le port ./ttyUSB9 n'existe pas"},
      {usual + " --print plain.txt", 1, "n'est pas un port série, c'est un fichier ordinaire"},
      {usual + " --print pipe", 1, "c'est un tube nommé"},
      {usual + " --print ./ttyUSB9 --output pipe", 2, "est un tube ou un périphérique"},
      {usual + " --print ./ttyUSB9 --baud vite", 2, "--baud"},
      {" --print ./ttyUSB9 --from plain.txt", 1, "le port ./ttyUSB9 n'existe pas"},
  };
  for (const Case& c : cases) {
    std::string errors;
    EXPECT_EQ(run_shell(dir.path(), "LC_ALL=C.UTF-8 " + program + c.arguments, &errors),
              c.status)
        << c.arguments << ": " << errors;
    EXPECT_NE(errors.find(c.said), std::string::npos) << c.arguments << ": " << errors;
    std::vector<std::string> left = directory_entries(dir.path());
    EXPECT_EQ(left.size(), 2u) << c.arguments;  // plain.txt and pipe, nothing more
  }
}

}  // namespace
