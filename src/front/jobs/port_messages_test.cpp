/*
 * Checks the full line that port_failure_text gives for a range of steps. Failures that need more
 * than a step and a reason are built first by failure_of and completed by hand, then listed in a
 * table with the text expected. One loop compares them all, after conversion to UTF-8.
 */
#include "front/jobs/port_messages.h"

#include <gtest/gtest.h>

#include "platform/display_text.h"

namespace front {
namespace {

using platform::PortFailure;
using platform::PortFileKind;
using platform::PortStep;

// The fields not named keep their defaults, so a test sets only what its step reads. An empty
// |reason| stays empty, which is how the cases without a system text are made.
PortFailure failure_of(PortStep step, std::string reason = {}) {
  PortFailure failure{step, "/dev/ttyUSB0"};
  if (!reason.empty()) failure.reason = platform::shown_name(reason);  // as the system's text comes
  return failure;
}

// Each step in words, with the way out the user can take; seen as a UTF-8
// terminal shows it.
TEST(PortMessages, EachFailureSaysWhatAndTheWayOut) {
  // not_a_device names what was found instead, so it needs the kind as well.
  PortFailure fifo = failure_of(PortStep::not_a_device);
  fifo.kind = PortFileKind::fifo;
  PortFailure rate = failure_of(PortStep::rate_refused, "Argument invalide");
  rate.baud = 250000;
  // The same step and rate as above but no reason: the pair shows that the brackets vanish with
  // it.
  PortFailure rounded = failure_of(PortStep::rate_refused);
  rounded.baud = 250000;
  PortFailure lock = failure_of(PortStep::lock_failed, "Permission non accordée");
  lock.directory = "/run/lock";
  PortFailure held = failure_of(PortStep::locked);
  held.holder_pid = 4242;
  // The escape sequence must come out as the visible text \x1B[2J, not act on the terminal.
  held.holder_name = "klippy\x1B[2J";  // the process's own bytes
  // Built without failure_of because the port has another name. The reason stays empty, so the
  // number has to appear: "erreur 31".
  PortFailure numbered{PortStep::settings_refused, "COM3"};
  numbered.system_code = 31;  // Windows gives the number only
  struct Case {
    PortFailure failure;
    std::string text;
  };
  // The failures are copied in, so each must be complete before this point. locked appears twice,
  // with and without a holder, to show that the advice follows in both cases.
  const Case cases[] = {
      {failure_of(PortStep::missing),
       "le port /dev/ttyUSB0 n'existe pas (l'imprimante est-elle branchée ? "
       "voir visor-gcode --ports)"},
      {fifo, "/dev/ttyUSB0 n'est pas un port série, c'est un tube nommé"},
      {failure_of(PortStep::locked),
       "le port /dev/ttyUSB0 est déjà utilisé par un autre programme (si un serveur "
       "d'impression le tient, envoyez-lui le fichier avec --send)"},
      {held,
       "le port /dev/ttyUSB0 est déjà utilisé par un autre programme, le processus 4242 "
       "(klippy\\x1B[2J) (si un serveur d'impression le tient, envoyez-lui le fichier avec "
       "--send)"},
      {failure_of(PortStep::no_permission),
       "vous n'avez pas le droit d'ouvrir le port /dev/ttyUSB0 (ajoutez-vous au groupe "
       "dialout: sudo adduser $USER dialout, puis ouvrez une nouvelle session)"},
      {rate, "le port /dev/ttyUSB0 refuse la vitesse de 250000 bauds (Argument invalide)"},
      {rounded, "le port /dev/ttyUSB0 refuse la vitesse de 250000 bauds"},
      {lock, "le port /dev/ttyUSB0 ne se verrouille pas dans /run/lock: Permission non accordée"},
      {numbered, "le port COM3 ne se règle pas: erreur 31"},
      {failure_of(PortStep::write_failed), "l'envoi sur le port /dev/ttyUSB0 a échoué"},
  };
  for (const Case& c : cases) {
    // The port's texts are ISO-8859-1 and the literals above UTF-8, so they are comparable only
    // once converted.
    EXPECT_EQ(platform::display_as_utf8(port_failure_text(c.failure)), c.text);
  }
}

}  // namespace
}  // namespace front
