// The built program run the way a script or a printer host runs it.

#include <string>

#include <gtest/gtest.h>

#include "sha256.h"
#include "test_support.h"

namespace {

using test_support::directory_entries;
using test_support::read_file;
using test_support::run_shell;
using test_support::shell_quote;
using test_support::TempDir;

// Quoted once here, because the path is pasted into shell command lines and may hold spaces.
const std::string program = shell_quote(VISOR_GCODE_EXE);
const std::string usual = " --calibration 0 --temperature 200 --speed 230";
const char* const known_digest =
    "e8e754991d9616dc0619428eb942d3abc0e471ff58940c889dec91e770af924a";

std::string digest_of(const std::string& path) {
  test_support::Sha256 digest;
  std::string bytes = read_file(path);
  digest.update(bytes.data(), bytes.size());
  return digest.hex_digest();
}

TEST(CommandLineRun, WritesTheKnownFileUnderAFrenchLocale) {
  TempDir dir;
  // French writes a decimal comma, so any number formatted through the locale would change the
  // bytes and with them the digest.
  std::string errors;
  int status = run_shell(dir.path(), "LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 " + program + usual,
                         &errors);
  ASSERT_EQ(status, 0) << errors;
  EXPECT_EQ(read_file(dir.file("rodeza0.g")).size(), 63609747u);
  EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_digest);
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
  // The file is named on the error stream even when the run succeeds.
  EXPECT_NE(errors.find("rodeza0.g"), std::string::npos) << errors;
}

TEST(CommandLineRun, RefusedValueTouchesNoFile) {
  TempDir dir;
  run_shell(dir.path(), "printf previous >rodeza0.g");
  std::string errors;
  // Calibration 250 is above the upper limit of 200, and the message must quote both limits.
  int status = run_shell(dir.path(),
                         program + " --calibration 250 --temperature 200 --speed 230", &errors);
  EXPECT_EQ(status, 2);
  EXPECT_NE(errors.find("-40 et 200"), std::string::npos) << errors;
  EXPECT_EQ(read_file(dir.file("rodeza0.g")), "previous");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST(CommandLineRun, OutputThatCannotBeCreatedIsReportedFirst) {
  TempDir dir;
  // A directory that already has the output's name stands in the way of the file.
  run_shell(dir.path(), "mkdir rodeza0.g");
  std::string errors;
  EXPECT_EQ(run_shell(dir.path(), program + usual, &errors), 1);
  EXPECT_NE(errors.find("rodeza0.g"), std::string::npos) << errors;
  // The missing directory must not be created on the way: the listing below still holds one entry.
  EXPECT_EQ(run_shell(dir.path(), program + usual + " --output missing/x.g", &errors), 1);
  EXPECT_NE(errors.find("missing"), std::string::npos) << errors;
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST(CommandLineRun, FailedWriteKeepsThePreviousFile) {
  // A file-size limit makes the writes fail part-way, as a full disk does.
  TempDir dir;
  run_shell(dir.path(), "printf previous >rodeza0.g");
  std::string errors;
  // The limit is counted in blocks of 512 or 1024 bytes, depending on the shell, so 2048 of them
  // is at most 2 MiB, far below the 63609747 bytes of a full file. Going over it raises SIGXFSZ,
  // which by default kills the process; status 1 with a message asks for an orderly failure
  // instead.
  int status = run_shell(dir.path(), "ulimit -f 2048; " + program + usual, &errors);
  EXPECT_EQ(status, 1) << errors;
  EXPECT_NE(errors.find("rodeza0.g"), std::string::npos) << errors;
  EXPECT_EQ(read_file(dir.file("rodeza0.g")), "previous");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

TEST(CommandLineRun, StopSignalsKeepThePreviousFile) {
  // A shell without job control starts background commands with SIGINT ignored, so the INT case
  // passes only if the program sets its own handling and does not keep what it inherited.
  for (const char* signal_name : {"INT", "TERM", "HUP"}) {
    TempDir dir;
    run_shell(dir.path(), "printf previous >rodeza0.g");
    // Wait for the temporary file, so the signal lands in the middle of the run.
    std::string script = program + usual + " & pid=$!\n"
        "while ! ls -A | grep -q '^\\.rodeza0'; do sleep 0.01; done\n"
        "kill -" + std::string(signal_name) + " $pid; wait $pid";
    std::string errors;
    // The script ends with wait, so the status is that of the interrupted program and not that of
    // kill.
    int status = run_shell(dir.path(), script, &errors);
    EXPECT_NE(status, 0) << signal_name;
    EXPECT_NE(errors.find("interrompu"), std::string::npos) << signal_name << ": " << errors;
    EXPECT_EQ(read_file(dir.file("rodeza0.g")), "previous") << signal_name;
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"})
        << signal_name;
  }
}

TEST(CommandLineRun, WithoutArgumentsAndNoTerminalSaysSoAtOnce) {
  TempDir dir;
  std::string errors;
  // An empty argument list asks for the form, which needs a terminal; with input from /dev/null
  // the program must give up and point to --help rather than wait for keys.
  EXPECT_NE(run_shell(dir.path(), program + " </dev/null", &errors), 0);
  EXPECT_NE(errors.find("--help"), std::string::npos) << errors;
}

}  // namespace
