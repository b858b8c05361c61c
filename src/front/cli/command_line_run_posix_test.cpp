// The built program run the way a script or a printer host runs it.

#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/latin1.h"
#include "text/grouped_count.h"
#include "e2e_support.h"
#include "test_support.h"

namespace {

using e2e_support::contains;
using e2e_support::digest_of;
using e2e_support::program;
using e2e_support::usual;
using test_support::directory_entries;
using test_support::known_file;
using test_support::read_file;
using test_support::run_shell;
using test_support::shell_quote;
using test_support::TempDir;

TEST(CommandLineRun, WritesTheKnownFileUnderAFrenchLocale) {
  TempDir dir;
  std::string errors;
  int status = run_shell(dir.path(), "LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 " + program + usual,
                         &errors);
  ASSERT_EQ(status, 0) << errors;
  EXPECT_EQ(read_file(dir.file("rodeza0.g")).size(), known_file().bytes);
  EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
  EXPECT_NE(errors.find("rodeza0.g"), std::string::npos) << errors;
}

TEST(CommandLineRun, SummaryFollowsTheClosingLineAndJsonGoesToStandardOutput) {
  TempDir dir;
  std::string errors;
  int status = run_shell(dir.path(), "LC_ALL=C.UTF-8 " + program + usual + " --json >figures.json",
                         &errors);
  ASSERT_EQ(status, 0) << errors;
  EXPECT_EQ(errors,
            "Fichier cr\u00e9\u00e9: rodeza0.g (" +
                platform::latin1_to_utf8(text::grouped_count(known_file().lines)) +
                " lignes)\n"
            "Dur\u00e9" "e estim\u00e9" "e:     11 h 42 min (sans la chauffe)\n"
            "Filament:          23,39 m - 69,8 g de PLA 1,75 mm - hauteur 169,3 mm, 486 couches"
            " (la derni\u00e8re \u00e0 Z 169,30 mm)\n");
  EXPECT_TRUE(read_file(dir.file("figures.json")).starts_with(
      "{\"file\":\"rodeza0.g\",\"lines\":" + std::to_string(known_file().lines) +
      ",\"bytes\":" + std::to_string(known_file().bytes) + ",\"estimated_seconds\":42096,"));
  EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
}

// The figures name the file written so that a reader finds it, whatever
// bytes its name has; numbers keep their point under a French locale.
TEST(CommandLineRun, JsonNamesTheFileWrittenUnderAFrenchLocale) {
  struct Case {
    std::string name;
    std::string member;  // what "file" becomes in the object
  } cases[] = {
      {"visi\xC3\xA8re.g", "\"file\":\"visi\xC3\xA8re.g\",\"lines\""},
      {"bad\xFF\xFE.g",
       "\"file\":\"bad\xEF\xBF\xBD\xEF\xBF\xBD.g\",\"file_hex\":\"626164fffe2e67\",\"lines\""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string errors;
    int status = run_shell(dir.path(),
                           "LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 " + program + usual +
                               " --output " + shell_quote(c.name) + " --json >figures.json",
                           &errors);
    ASSERT_EQ(status, 0) << errors;
    std::string figures = read_file(dir.file("figures.json"));
    EXPECT_TRUE(figures.starts_with("{" + c.member)) << figures;
    EXPECT_TRUE(contains(figures, R"("filament_mm":23389.611,"filament_mm3":56258.6,)"
                                  R"("filament_g":69.76,)"))
        << figures;
    EXPECT_EQ(digest_of(dir.file(c.name)), known_file().sha256);
  }
}

TEST(CommandLineRun, DryRunWritesNoFile) {
  TempDir dir;
  std::string errors;
  int status = run_shell(dir.path(), program + usual + " --dry-run >figures.txt", &errors);
  ASSERT_EQ(status, 0) << errors;
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(read_file(dir.file("figures.txt")).find("11 h 42 min") != std::string::npos);
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"figures.txt"});
}

TEST(CommandLineRun, RefusedValueTouchesNoFile) {
  TempDir dir;
  run_shell(dir.path(), "printf previous >rodeza0.g");
  std::string errors;
  int status = run_shell(dir.path(),
                         program + " --calibration 250 --temperature 200 --speed 230", &errors);
  EXPECT_EQ(status, 2);
  EXPECT_NE(errors.find("-40 et 200"), std::string::npos) << errors;
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

// A value forgotten or given twice: refused before anything is written, so
// no file is named after an option and the previous file stays.
TEST(CommandLineRun, AMistypedLineWritesNoFile) {
  struct Case {
    const char* more;
    const char* named;
  } cases[] = {
      {" --output --dry-run", "pas l'option \"--dry-run\""},
      {" --output a.g --output b.g", "--output est donn\u00e9 deux fois"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    run_shell(dir.path(), "printf previous >rodeza0.g");
    std::string errors;
    EXPECT_EQ(run_shell(dir.path(), program + usual + c.more, &errors), 2) << c.more;
    EXPECT_TRUE(contains(errors, c.named)) << errors;
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
    EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous");
  }
}

TEST(CommandLineRun, OutputThatCannotBeCreatedIsReportedFirst) {
  TempDir dir;
  run_shell(dir.path(), "mkdir rodeza0.g");
  std::string errors;
  EXPECT_EQ(run_shell(dir.path(), program + usual, &errors), 1);
  EXPECT_NE(errors.find("rodeza0.g"), std::string::npos) << errors;
  EXPECT_EQ(run_shell(dir.path(), program + usual + " --output missing/x.g", &errors), 1);
  EXPECT_NE(errors.find("missing"), std::string::npos) << errors;
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

// The system's reason in the user's language, inside our French sentence.
TEST(CommandLineRun, SystemErrorsComeInTheUsersLanguage) {
  struct Case {
    const char* locale;
    const char* reason;
  } cases[] = {
      {"C.UTF-8", "Not a directory"},
      {"fr_FR.UTF-8", "N'est pas un dossier"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A regular file where a directory should be: the system says why.
    run_shell(dir.path(), "touch plain");
    std::string errors;
    EXPECT_EQ(run_shell(dir.path(), std::string("LC_ALL=") + c.locale + " " + program + usual +
                                        " --output plain/x.g",
                        &errors),
              1);
    EXPECT_EQ(errors, "visor-gcode: impossible de cr\u00e9" "er plain/x.g: ouverture de "
                      "plain/x.g impossible: " + std::string(c.reason) + "\n");
  }
}

TEST(CommandLineRun, FailedWriteKeepsThePreviousFile) {
  // A file-size limit makes the writes fail part-way, as a full disk does.
  TempDir dir;
  run_shell(dir.path(), "printf previous >rodeza0.g");
  std::string errors;
  int status = run_shell(dir.path(), "ulimit -f 2048; " + program + usual, &errors);
  EXPECT_EQ(status, 1) << errors;
  EXPECT_NE(errors.find("rodeza0.g"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Filament"), std::string::npos) << errors;
  EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous");
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
}

// What a script that ran the program as a background job left.
struct ScriptRun {
  int status = -1;
  std::string errors;
};

// Runs |command| as a background job of a script in |dir| and sends it
// |signal_name| while its run is frozen mid-way, rodeza0.g still holding
// |before|; the script's status is the job's. Nothing when the run ended
// before it could be frozen.
std::optional<ScriptRun> signalled_mid_run(const TempDir& dir, const std::string& command,
                                           const std::string& signal_name,
                                           const std::optional<std::string>& before) {
  TempDir scratch;  // out of the directory under test
  const std::string pid_file = scratch.file("pid");
  auto script = std::async(std::launch::async, [&] {
    ScriptRun run;
    run.status = run_shell(dir.path(),
                           command + " & pid=$!\necho $pid >" + shell_quote(pid_file + ".new") +
                               " && mv " + shell_quote(pid_file + ".new") + " " +
                               shell_quote(pid_file) + "\nwait $pid",
                           &run.errors);
    return run;
  });
  std::string pid;
  while (pid.empty() && script.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
    if (test_support::file_exists(pid_file)) pid = read_file(pid_file);
  }
  while (!pid.empty() && pid.back() == '\n') pid.pop_back();
  bool caught = !pid.empty() &&
                e2e_support::act_on_the_frozen_run(pid, dir.file("rodeza0.g"), before, [&] {
                  run_shell("/", "kill -" + signal_name + " " + pid);
                });
  ScriptRun run = script.get();
  if (!caught) return std::nullopt;
  return run;
}

TEST(CommandLineRun, StopSignalsKeepThePreviousFile) {
  for (const char* signal_name : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal_name);
    e2e_support::until_caught_mid_run([&] {
      TempDir dir;
      run_shell(dir.path(), "printf previous >rodeza0.g");
      // A background job of a script starts with SIGINT ignored, as it should
      // stay: the test gives the program the default, as a terminal's job has.
      std::optional<ScriptRun> run = signalled_mid_run(
          dir, "env --default-signal=INT " + program + usual, signal_name, "previous");
      if (!run) return false;
      EXPECT_NE(run->status, 0) << signal_name;
      EXPECT_NE(run->errors.find("interrompu"), std::string::npos)
          << signal_name << ": " << run->errors;
      EXPECT_EQ(run->errors.find("Filament"), std::string::npos)
          << signal_name << ": " << run->errors;
      EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous")
          << signal_name;
      EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"})
          << signal_name;
      return true;
    });
  }
}

TEST(CommandLineRun, DeathMidRunLeavesNoTemporaryFile) {
  // Signals that no handler sees; no core file either, it would be an entry.
  // The shell starts a background job with SIGQUIT ignored: env restores it.
  for (const char* signal_name : {"KILL", "QUIT"}) {
    SCOPED_TRACE(signal_name);
    e2e_support::until_caught_mid_run([&] {
      TempDir dir;
      run_shell(dir.path(), "printf previous >rodeza0.g");
      std::optional<ScriptRun> run = signalled_mid_run(
          dir, "ulimit -c 0; env --default-signal=QUIT " + program + usual, signal_name,
          "previous");
      if (!run) return false;
      EXPECT_GT(run->status, 128) << signal_name;
      EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous")
          << signal_name;
      EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"})
          << signal_name;
      return true;
    });
  }
}

// Where the file goes, for each kind of target. Each case runs in a fresh
// directory: |setup|, then |run| where `run` (or "$command") is the program
// writing to |output|, then |check|, a shell test of what the directory holds.
// $known FILE checks that FILE is the known file; $entries lists the directory.
// A setup that this user cannot make says why with `cannot REASON`; `as_nobody`
// runs the program as the user nobody (root only).
struct TargetCase {
  const char* name;
  std::string setup;
  std::string output;
  const char* run;
  int status;
  std::string check;
  const char* in_errors = nullptr;
  const char* not_in_errors = nullptr;
};

const std::string long_name = std::string(253, 'v') + ".g";  // 255 bytes, the usual limit

const TargetCase target_cases[] = {
    {"regular file", "printf previous >rodeza0.g", "rodeza0.g", "run", 0,
     "$known rodeza0.g && test \"$(entries)\" = 'rodeza0.g'", "Fichier cr\xC3\xA9\xC3\xA9"},
    {"link to a file elsewhere",
     "mkdir card && printf previous >card/rodeza0.g && ln -s card/rodeza0.g link.g", "link.g",
     "run", 0,
     "test \"$(readlink link.g)\" = card/rodeza0.g && $known card/rodeza0.g &&"
     " test \"$(cd card && entries)\" = 'rodeza0.g'"},
    {"dangling link", "mkdir card && ln -s card/new.g link.g", "link.g", "run", 0,
     "test -L link.g && $known card/new.g && test \"$(entries)\" = 'card link.g'"},
    {"chain of relative and absolute links",
     "mkdir a b && printf previous >b/f.g && ln -s \"$PWD/b/f.g\" a/abs &&"
     " ln -s ../a/abs b/rel && ln -s b/rel start.g",
     "start.g", "run", 0,
     "test -L start.g && test -L b/rel && test -L a/abs && $known b/f.g &&"
     " test \"$(cd b && entries)\" = 'f.g rel' && test \"$(cd a && entries)\" = 'abs'"},
    // A link that the user nobody planted where everyone may write leads
    // nowhere, whatever the system's own setting for such links says.
    {"another user's link in a shared directory",
     "{ [ \"$(id -u)\" = 0 ] || cannot only root can give a link to another user; } &&"
     " chmod 1777 . && mkdir victim && printf secret >victim/config &&"
     " ln -s victim/config rodeza0.g && chown -h nobody rodeza0.g",
     "rodeza0.g", "run", 1,
     "test \"$(cat victim/config)\" = secret && test \"$(entries)\" = 'rodeza0.g victim'",
     "le lien rodeza0.g appartient \xC3\xA0 un autre utilisateur", "Fichier cr"},
    {"another user's dangling link in a shared directory",
     "{ [ \"$(id -u)\" = 0 ] || cannot only root can give a link to another user; } &&"
     " chmod 1777 . && mkdir victim && ln -s victim/new.g rodeza0.g && chown -h nobody rodeza0.g",
     "rodeza0.g", "run", 1, "test -z \"$(ls -A victim)\" && test \"$(entries)\" = 'rodeza0.g victim'",
     "le lien rodeza0.g appartient", "Fichier cr"},
    {"another user's link further down a chain",
     "{ [ \"$(id -u)\" = 0 ] || cannot only root can give a link to another user; } &&"
     " mkdir -m 1777 s && mkdir victim && printf secret >victim/config &&"
     " ln -s ../victim/config s/f.g && chown -h nobody s/f.g && ln -s s/f.g start.g",
     "start.g", "run", 1, "test \"$(cat victim/config)\" = secret", "le lien s/f.g appartient",
     "Fichier cr"},
    {"link loop", "ln -s loop.g loop.g", "loop.g", "run", 1,
     "test -L loop.g && test \"$(entries)\" = 'loop.g'", "loop.g"},
    {"named pipe with a reader", "mkfifo pipe", "pipe", "cat pipe >out & run; s=$?; wait; exit $s",
     0, "test -p pipe && $known out && test \"$(entries)\" = 'out pipe'"},
    {"named pipe whose reader goes away", "mkfifo pipe", "pipe",
     "head -c 100 pipe >/dev/null & run; s=$?; wait; exit $s", 1,
     "test -p pipe && test \"$(entries)\" = 'pipe'", "partie du fichier", "Fichier cr"},
    {"character device", "mknod null c 1 3 || cannot making a device needs root", "null", "run",
     0,
     "test -c null && test \"$(entries)\" = 'null'",
     "Fichier \xC3\xA9" "crit sur le p\xC3\xA9riph\xC3\xA9rique null (", "Fichier cr"},
    {"/dev/stdout into a pipe", "", "/dev/stdout",
     "{ run; echo $? >status; } | cat >out; exit $(cat status)", 0,
     "$known out && test \"$(entries)\" = 'out status'"},
    {"- into a pipe", "", "-", "{ run; echo $? >status; } | cat >out; exit $(cat status)", 0,
     "$known out && test \"$(entries)\" = 'out status'", "sortie standard"},
    {"- into a file", "", "-", "run >out", 0, "$known out && test \"$(entries)\" = 'out'"},
    {"- into a full device", "", "-", "run >/dev/full", 1, "test -z \"$(entries)\"",
     "la sortie standard n'a rien re\xC3\xA7u", "partie du fichier"},
    // What a failed run says of the target is what it left there.
    {"new file that cannot be written whole", "", "rodeza0.g", "ulimit -f 2048; run", 1,
     "test -z \"$(entries)\"", "rodeza0.g n'a pas \xC3\xA9t\xC3\xA9 cr\xC3\xA9\xC3\xA9",
     "modifi"},
    {"- on a terminal",
     "command -v script >/dev/null || cannot no script command to give the run a terminal", "-",
     "script -qec \"$command\" /dev/null >screen", 2,
     "test \"$(entries)\" = 'screen' && grep -q terminal screen"},
    {"file the user may not write",
     "chmod 777 . && printf previous >rodeza0.g && chmod 444 rodeza0.g &&"
     " { [ \"$(id -u)\" != 0 ] || nobody_can_run; }",
     "rodeza0.g",
     // Root may write anything: the run drops to the user nobody, in a
     // directory open to all, so that only the file's own rights refuse it.
     "if [ \"$(id -u)\" = 0 ]; then as_nobody; else run; fi",
     1, "test \"$(cat rodeza0.g)\" = previous && test \"$(entries)\" = 'rodeza0.g'", "rodeza0.g",
     "Fichier cr"},
    {"mode, owner and group kept; hard link broken",
     "printf previous >rodeza0.g && ln rodeza0.g other.g && chmod 640 rodeza0.g &&"
     " { [ \"$(id -u)\" != 0 ] || chown nobody:nogroup rodeza0.g; }",
     "rodeza0.g", "run", 0,
     "$known rodeza0.g && test \"$(stat -c %a rodeza0.g)\" = 640 &&"
     " { [ \"$(id -u)\" != 0 ] || test \"$(stat -c %U:%G rodeza0.g)\" = nobody:nogroup; } &&"
     " test \"$(cat other.g)\" = previous"},
    {"name of 255 bytes", "printf previous >" + long_name, long_name, "run", 0,
     "$known " + long_name + " && test \"$(entries)\" = " + long_name},
    {"UTF-8 name shown as given", "", "visi\xC3\xA8re.g", "run", 0,
     "$known visi\xC3\xA8re.g", "Fichier cr\xC3\xA9\xC3\xA9: visi\xC3\xA8re.g ("},
    {"control characters escaped", "", "a\x1B[2Jb.g", "run", 0, "test \"$(ls -A | wc -l)\" = 1",
     "Fichier cr\xC3\xA9\xC3\xA9: a\\x1B[2Jb.g ("},
};

// The program where the user nobody can run it: the build may sit where
// only its owner goes (a home, /root). Copied once, for root only.
const std::string& program_for_nobody() {
  static TempDir place;
  static const std::string path = [] {
    std::string copy = place.file("visor-gcode");
    if (run_shell(place.path(), "[ \"$(id -u)\" = 0 ] && chmod 755 . && cp " + program + " " +
                                    shell_quote(copy) + " && chmod 755 " + shell_quote(copy)) != 0)
      return std::string();
    return copy;
  }();
  return path;
}

// The reason `cannot` gave, last, after what the failed command said.
std::string skip_reason(const std::string& setup_errors) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < setup_errors.size()) {
    std::size_t end = setup_errors.find('\n', start);
    if (end == std::string::npos) end = setup_errors.size();
    if (end > start) lines.push_back(setup_errors.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty()) return "(no reason given)";
  std::string reason = lines.back();
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    reason += (i == 0 ? " (" : "; ") + lines[i] + (i + 2 == lines.size() ? ")" : "");
  return reason;
}

// One case: its set-up (skipped, saying why, when this user cannot make it),
// the run and its checks.
void run_target_case(const TargetCase& c) {
  const std::string nobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups";
  const std::string helpers =
      "known() { test \"$(sha256sum <\"$1\" | cut -d' ' -f1)\" = " + known_file().sha256 +
      "; }\nentries() { ls -A | tr '\\n' ' ' | sed 's/ $//'; }\nknown=known\n"
      "cannot() { echo \"$*\" >&2; exit 77; }\n"
      "nobody_program=" + shell_quote(program_for_nobody()) + "\n"
      "nobody_can_run() { [ -n \"$nobody_program\" ] && " + nobody +
      " \"$nobody_program\" --version >/dev/null ||"
      " cannot the user nobody cannot run a copy of the program here; }\n"
      "as_nobody() { " + nobody + " sh -c \"$nobody_command\"; }\n";
  SCOPED_TRACE(c.name);
  TempDir dir;
  if (!c.setup.empty()) {
    std::string setup_errors;
    int setup = run_shell(dir.path(), helpers + c.setup, &setup_errors);
    if (setup == 77) GTEST_SKIP() << "this user cannot set it up: " << skip_reason(setup_errors);
    ASSERT_EQ(setup, 0) << setup_errors;
  }
  const std::string arguments = usual + " --output " + shell_quote(c.output);
  std::string errors;
  int status = run_shell(dir.path(),
                         "LC_ALL=fr_FR.UTF-8; export LC_ALL\n" + helpers +
                             "command=" + shell_quote(program + arguments) + "\n"
                             "nobody_command=" +
                             shell_quote(shell_quote(program_for_nobody()) + arguments) +
                             "\nrun() { eval \"$command\"; }\n(" + c.run + "\n)",
                         &errors);
  EXPECT_EQ(status, c.status) << errors;
  std::string check_errors;
  EXPECT_EQ(run_shell(dir.path(), helpers + c.check, &check_errors), 0)
      << check_errors << "program said: " << errors;
  if (c.in_errors) {
    EXPECT_NE(errors.find(c.in_errors), std::string::npos) << errors;
  }
  if (c.not_in_errors) {
    EXPECT_EQ(errors.find(c.not_in_errors), std::string::npos) << errors;
  }
}

// Each case is a test of its own, so that ctest spreads their whole runs
// over the processors; its name is the case's, in a test name's letters.
std::string case_test_name(const testing::TestParamInfo<TargetCase>& info) {
  std::string name;
  for (char c : std::string(info.param.name)) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

void PrintTo(const TargetCase& c, std::ostream* out) { *out << c.name; }

class CommandLineTargets : public testing::TestWithParam<TargetCase> {};

TEST_P(CommandLineTargets, GetTheFileTheirOwnWay) { run_target_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(EachKind, CommandLineTargets, testing::ValuesIn(target_cases),
                         case_test_name);

// The replaced file's rights; what would refuse its replacement, and a
// directory that is not there, refused before anything is generated.
const TargetCase replacement_cases[] = {
    // The ACL entries in one line; "user.test" an attribute of the user's.
    {"ACL and user attributes kept, the group's rights not widened",
     "printf previous >rodeza0.g && chmod 640 rodeza0.g && setfacl -m u:1234:rw rodeza0.g &&"
     " setfattr -n user.test -v hello rodeza0.g ||"
     " cannot this file system keeps no ACL or user attributes",
     "rodeza0.g", "run", 0,
     "$known rodeza0.g && test \"$(getfacl -cn rodeza0.g | grep . | tr '\\n' ' ')\" ="
     " 'user::rw- user:1234:rw- group::r-- mask::rw- other::--- ' &&"
     " test \"$(getfattr --only-values -n user.test rodeza0.g)\" = hello &&"
     " ! getfattr -n user.visor-gcode.temporary rodeza0.g 2>/dev/null &&"
     " test \"$(entries)\" = rodeza0.g"},
    {"trusted attributes kept for root",
     "{ [ \"$(id -u)\" = 0 ] || cannot only root sees trusted attributes; } &&"
     " printf previous >rodeza0.g && { setfattr -n trusted.test -v kept rodeza0.g ||"
     " cannot this file system keeps no trusted attributes; }",
     "rodeza0.g", "run", 0,
     "$known rodeza0.g && test \"$(getfattr --only-values -n trusted.test rodeza0.g)\" = kept"},
    {"the directory's default ACL gives a replaced file nothing",
     "printf previous >rodeza0.g && chmod 640 rodeza0.g && setfacl -d -m u:1234:rwx . ||"
     " cannot this file system keeps no default ACL",
     "rodeza0.g", "run", 0,
     "$known rodeza0.g && test \"$(stat -c %a rodeza0.g)\" = 640 &&"
     " ! getfacl -cn rodeza0.g | grep -q 1234"},
    // What would refuse the final rename is said before generating. The
    // check takes the attribute away again, so that the directory goes.
    {"append-only file", "printf previous >rodeza0.g && chattr +a rodeza0.g ||"
     " cannot making a file append-only needs root and a file system that has it",
     "rodeza0.g", "run", 1,
     "(s=0; test \"$(cat rodeza0.g)\" = previous && test \"$(entries)\" = rodeza0.g || s=1;"
     " chattr -a rodeza0.g; exit $s)",
     "n'accepte que des ajouts", "Fichier cr"},
    {"immutable file", "printf previous >rodeza0.g && chattr +i rodeza0.g ||"
     " cannot making a file immutable needs root and a file system that has it",
     "rodeza0.g", "run", 1,
     "(s=0; test \"$(cat rodeza0.g)\" = previous && test \"$(entries)\" = rodeza0.g || s=1;"
     " chattr -i rodeza0.g; exit $s)",
     "rodeza0.g est immuable", "Fichier cr"},
    {"immutable directory", "mkdir d && chattr +i d ||"
     " cannot making a directory immutable needs root and a file system that has it",
     "d/rodeza0.g", "run", 1,
     "(s=0; test -z \"$(ls -A d)\" || s=1; chattr -i d; exit $s)", "d est immuable",
     "Fichier cr"},
    {"append-only directory, file to replace",
     "mkdir d && printf previous >d/rodeza0.g && chattr +a d ||"
     " cannot making a directory append-only needs root and a file system that has it",
     "d/rodeza0.g", "run", 1,
     "(s=0; test \"$(cat d/rodeza0.g)\" = previous && test \"$(ls -A d)\" = rodeza0.g || s=1;"
     " chattr -a d; exit $s)",
     "n'accepte que des ajouts", "Fichier cr"},
    {"append-only directory, new file",
     "mkdir d && chattr +a d ||"
     " cannot making a directory append-only needs root and a file system that has it",
     "d/rodeza0.g", "run",
     0, "(s=0; $known d/rodeza0.g && test \"$(ls -A d)\" = rodeza0.g || s=1; chattr -a d; exit $s)"},
    // Seen from a mount namespace of its own, which goes with the run.
    {"file with another mounted on it",
     "printf previous >rodeza0.g && printf other >a.g && { unshare -m true 2>/dev/null ||"
     " cannot mounting needs root and a system that lets it; }",
     "rodeza0.g", "unshare -m sh -c \"mount --bind a.g rodeza0.g && $command\"", 1,
     "test \"$(cat rodeza0.g)\" = previous && test \"$(cat a.g)\" = other &&"
     " test \"$(entries)\" = 'a.g rodeza0.g'",
     "rodeza0.g est un point de montage", "Fichier cr"},
    {"another user's file in a sticky directory",
     "{ [ \"$(id -u)\" = 0 ] || cannot only root can give a file to another user; } &&"
     " nobody_can_run && chmod 1777 . && printf previous >rodeza0.g && chmod 666 rodeza0.g",
     "rodeza0.g", "as_nobody", 1,
     "test \"$(cat rodeza0.g)\" = previous && test \"$(entries)\" = rodeza0.g",
     "appartient \xC3\xA0 un autre utilisateur", "Fichier cr"},
    {"missing directory", "", "zz/rodeza0.g", "run", 1, "test -z \"$(entries)\"",
     "le r\xC3\xA9pertoire zz n'existe pas"},
    {"missing directory, named with a slash", "", "zz/", "run", 1, "test -z \"$(entries)\"",
     "le r\xC3\xA9pertoire zz n'existe pas", "est un r"},
};

// The replaced file's rights kept, and what would refuse it said first.
INSTANTIATE_TEST_SUITE_P(Replaced, CommandLineTargets, testing::ValuesIn(replacement_cases),
                         case_test_name);

TEST(CommandLineRun, StopSignalsThatTheParentIgnoresStayIgnored) {
  // As under nohup, or for a background job of a script.
  for (const char* signal_name : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal_name);
    e2e_support::until_caught_mid_run([&] {
      TempDir dir;
      std::optional<ScriptRun> run = signalled_mid_run(
          dir, "trap '' " + std::string(signal_name) + "\n" + program + usual, signal_name,
          std::nullopt);
      if (!run) return false;
      EXPECT_EQ(run->status, 0) << signal_name << ": " << run->errors;
      EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256) << signal_name;
      EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"})
          << signal_name;
      return true;
    });
  }
}

TEST(CommandLineRun, RunningOutOfMemoryFailsCleanlyAtAnyLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
#endif
  if (VISOR_GCODE_EMULATED) GTEST_SKIP() << "a memory limit would measure the emulator";
  // Limits from too little to start up to enough to finish: each
  // allocation that fails on the way, on either thread, must end the run
  // cleanly.
  bool out_of_memory_seen = false, finished = false;
  for (int mib = 4; mib <= 96 && !finished; ++mib) {
    SCOPED_TRACE(testing::Message() << mib << " MiB");
    TempDir dir;
    const std::string limit = "ulimit -v " + std::to_string(mib * 1024) + "; exec " + program;
    // Below what it takes to load and reach main, nothing can be done.
    if (run_shell(dir.path(), "(" + limit + " --version) >/dev/null") != 0) continue;
    run_shell(dir.path(), "printf previous >rodeza0.g");
    std::string errors;
    int status = run_shell(dir.path(), "(" + limit + usual + ")", &errors);
    finished = status == 0;
    if (finished) {
      EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
    } else {
      EXPECT_EQ(status, 1) << errors;
      const bool out_of_memory =
          contains(errors, "visor-gcode: m\u00e9moire insuffisante; rodeza0.g n'a pas \u00e9t\u00e9 modifi\u00e9\n");
      out_of_memory_seen |= out_of_memory;
      EXPECT_TRUE(out_of_memory || contains(errors, "Cannot create thread.")) << errors;
      EXPECT_PRED_FORMAT2(test_support::same_bytes, read_file(dir.file("rodeza0.g")), "previous");
    }
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"rodeza0.g"});
  }
  EXPECT_TRUE(out_of_memory_seen);
  EXPECT_TRUE(finished);
}

TEST(CommandLineRun, MessagesThatCannotBeWrittenDoNotPassForSuccess) {
  struct Case {
    const char* what;
    std::string command;
    int status;
  };
  const Case cases[] = {
      {"help to a full device", program + " --help >/dev/full", 1},
      {"version to a full device", program + " --version >/dev/full", 1},
      {"help to a closed output", program + " --help >&-", 1},
      {"figures of a dry run to a full device", program + usual + " --dry-run >/dev/full", 1},
      {"figures of a written file to a full device", program + usual + " --json >/dev/full", 1},
      {"figures of a written file to a closed output", program + usual + " --json >&-", 1},
      {"refusal to a full device", program + " --speed 79 2>/dev/full", 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string errors;
    EXPECT_EQ(run_shell(dir.path(), c.command, &errors), c.status) << c.what << ": " << errors;
    if (c.status == 1) {
      EXPECT_TRUE(contains(errors, "sortie standard")) << c.what << ": " << errors;
    }
  }
}

TEST(CommandLineRun, AReaderGoneBeforeTheLastMessageIsNoDeath) {
  // The run writes nothing to the pipe before its last line, long after
  // the reader has gone: that line fails, with no signal.
  struct Case {
    const char* what;
    const char* setup;
    int status;
  };
  for (Case c : {Case{"file written", "", 0}, Case{"file refused", "mkdir rodeza0.g", 1}}) {
    TempDir dir, scratch;
    run_shell(dir.path(), c.setup);
    run_shell(dir.path(), "{ " + program + usual + " 2>&1; echo $? >" +
                              shell_quote(scratch.file("status")) + "; } | true");
    EXPECT_EQ(read_file(scratch.file("status")), std::to_string(c.status) + "\n") << c.what;
    if (c.status == 0) {
      EXPECT_EQ(digest_of(dir.file("rodeza0.g")), known_file().sha256);
    }
  }
}

TEST(CommandLineRun, WithoutArgumentsAndNoTerminalSaysSoAtOnce) {
  TempDir dir;
  std::string errors;
  EXPECT_NE(run_shell(dir.path(), program + " </dev/null", &errors), 0);
  EXPECT_NE(errors.find("--help"), std::string::npos) << errors;
}

}  // namespace
