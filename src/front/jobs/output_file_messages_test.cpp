/*
 * Checks the wording of target failures and the rule on which kinds of target are accepted. The
 * first test runs a table of reports through failure_text and compares whole lines, so a change of
 * wording in a builder must be made here too. The second asks output_target_accepted directly.
 */
#include "front/jobs/output_file_messages.h"

#include <gtest/gtest.h>

#include "front/jobs/output_target_rules.h"
#include "platform/display_text.h"

namespace front {
namespace {

using platform::TargetFailure;
using platform::TargetKind;
using platform::TargetStep;

// What the platform reports becomes one line: the name made safe to show,
// the system's reason after a colon where there is one. Seen as a UTF-8
// terminal shows it.
TEST(OutputFileMessages, EachFailureSaysWhatAndWhy) {
  struct Case {
    TargetFailure failure;
    std::string text;
  };
  // Fields come in the order step, kind, name, reason. A reason is given just where the sentence
  // quotes one; {} elsewhere shows that no stray colon is added.
  const Case cases[] = {
      {{TargetStep::kind_refused, TargetKind::serial_port, "/dev/ttyUSB0", {}},
       "/dev/ttyUSB0 est un port série: le G-code envoyé d'un bloc déborde la mémoire de "
       "réception de l'imprimante; pour imprimer par USB: --print /dev/ttyUSB0"},
      {{TargetStep::kind_refused, TargetKind::serial_line_terminal, "/dev/console", {}},
       "/dev/console mène en ce moment à un port série: le G-code envoyé d'un bloc déborderait "
       "la mémoire de réception de ce qui y est branché"},
      {{TargetStep::open, TargetKind::absent, "a/x.g", "Not a directory"},
       "ouverture de a/x.g impossible: Not a directory"},
      {{TargetStep::create, TargetKind::absent, "out", "Permission denied"},
       "création impossible dans out: Permission denied"},
      {{TargetStep::no_such_directory, TargetKind::absent, "missing", {}},
       "le répertoire missing n'existe pas"},
      {{TargetStep::device_takes_nothing, TargetKind::device, "LPT1", "Accès refusé"},
       "le périphérique LPT1 ne peut recevoir le fichier: Accès refusé"},
      {{TargetStep::write, TargetKind::absent, {}, "No space left on device"},
       "écriture impossible: No space left on device"},
      // A name from outside reaches the terminal escaped.
      {{TargetStep::is_a_directory, TargetKind::directory, "bad\x1b[2J", {}},
       "bad\\x1B[2J est un répertoire"},
  };
  for (const Case& c : cases) {
    // A copy, since the table is const and the reason has to be marked first.
    TargetFailure failure = c.failure;
    failure.reason = platform::shown_name(failure.reason);  // as the system's text comes
    // failure_text answers in ISO-8859-1 while the expected texts are UTF-8, hence the conversion
    // before comparing. The accents of "Accès refusé" must survive both steps.
    EXPECT_EQ(platform::display_as_utf8(output_file_messages::failure_text(failure)), c.text);
  }
}

TEST(OutputTargetRules, OnlyASerialLineIsRefused) {
  // Absent counts as accepted: it is the usual case of a new file.
  for (TargetKind kind : {TargetKind::absent, TargetKind::regular_file, TargetKind::device,
                          TargetKind::pipe})
    EXPECT_TRUE(output_target_accepted(kind));
  EXPECT_FALSE(output_target_accepted(TargetKind::serial_port));
  EXPECT_FALSE(output_target_accepted(TargetKind::serial_line_terminal));
}

}  // namespace
}  // namespace front
