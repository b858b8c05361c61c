/*
 * Words a serial port failure as one French line in ISO-8859-1. port_failure_text marks the name,
 * builds "le port <name>" and switches on the step; the helpers above it supply the parts that
 * depend on other fields, such as the error number, the file kind, the holder of the lock or the
 * rate. Which fields of a PortFailure matter therefore depends on its step.
 */
#include "front/jobs/port_messages.h"

#include <charconv>

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

using platform::PortFileKind;
using platform::PortStep;

std::string number_text(unsigned long value) {
  // 20 digits hold the largest 64-bit value, so to_chars cannot run out of room. It writes no
  // terminating zero, which is why the string is built from the two pointers.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::string(digits, end);
}

// The system's text, or its error's number where only that is known.
std::string reason_text(const platform::PortFailure& failure) {
  // The reason goes out as it is, so it must arrive already marked. Without one, code 31 gives
  // "erreur 31".
  if (!failure.reason.empty()) return failure.reason;
  return "erreur " + number_text(failure.system_code);
}

const char* kind_text(PortFileKind kind) {
  switch (kind) {
    case PortFileKind::directory: return "un dossier";
    case PortFileKind::fifo: return "un tube nommé"_latin1;
    case PortFileKind::regular_file: return "un fichier ordinaire";
    // Shares the general wording below with any kind that has no case.
    case PortFileKind::special: break;
  }
  return "un fichier spécial"_latin1;
}

// ", le processus 4242 (klippy)" where the system showed who holds it.
std::string holder_text(const platform::PortFailure& failure) {
  // A pid of 0 or less means the holder is not known: the sentence then simply goes on without it.
  if (failure.holder_pid <= 0) return {};
  std::string text = ", le processus " + number_text(static_cast<unsigned long>(failure.holder_pid));
  // The name is chosen by the other process, so it is marked like any text from outside. Without a
  // name the pid stands alone.
  if (!failure.holder_name.empty()) text += " (" + platform::shown_name(failure.holder_name) + ")";
  return text;
}

// |port| comes with "le port " already in front, not as the bare name.
std::string rate_text(const std::string& port, int baud) {
  return port + " refuse la vitesse de " + number_text(static_cast<unsigned long>(baud)) +
         " bauds";
}

}  // namespace

std::string port_failure_text(const platform::PortFailure& failure) {
  const std::string name = platform::shown_name(failure.name);
  // Sentences about a port start with this; those that say the name is no serial port use |name|
  // alone, so as not to call it one.
  const std::string port = "le port " + name;
  switch (failure.step) {
    case PortStep::missing:
      return port + " n'existe pas (l'imprimante est-elle branchée ? "
                    "voir visor-gcode --ports)"_latin1;
    case PortStep::unreachable: return port + " est inaccessible: " + reason_text(failure);
    case PortStep::not_a_device:
      return name + " n'est pas un port série, c'est "_latin1 + kind_text(failure.kind);
    case PortStep::not_a_terminal: return name + " n'est pas un port série"_latin1;
    case PortStep::not_a_port_name:
      return name + " n'est pas un port série (COM1, COM2, ...; voir "
                    "visor-gcode --ports)"_latin1;
    case PortStep::own_terminal:
      return name + " est le terminal de ce programme, pas une imprimante";
    case PortStep::lock_failed:
      return port + " ne se verrouille pas dans " + platform::shown_name(failure.directory) +
             ": " + reason_text(failure);
    case PortStep::locked:
      // The holder goes right after "programme", before the advice in brackets: "..., le processus
      // 4242 (klippy) (si un serveur ...".
      return port + " est déjà utilisé par un autre programme"_latin1 + holder_text(failure) +
             " (si un serveur d'impression le tient, envoyez-lui le fichier avec --send)";
    case PortStep::in_use: return port + " est déjà utilisé par un autre programme"_latin1;
    case PortStep::no_permission:
      // $USER is meant to stay as written: the user's shell expands it when the command is pasted.
      return "vous n'avez pas le droit d'ouvrir " + port +
             " (ajoutez-vous au groupe dialout: sudo adduser $USER dialout, "
             "puis ouvrez une nouvelle session)";
    case PortStep::gone_when_opened:
      return port + " n'existe pas (l'imprimante est-elle branchée ?)"_latin1;
    case PortStep::open_failed: return port + " ne s'ouvre pas: " + reason_text(failure);
    case PortStep::settings_refused:
      return port + " ne se règle pas: "_latin1 + reason_text(failure);
    case PortStep::rate_unknown:
      return rate_text(port, failure.baud) + " (le système ne sait pas la régler)"_latin1;
    case PortStep::rate_refused:
      // With no reason the line stops at "bauds"; reason_text would add an "erreur" and a number
      // here.
      if (failure.reason.empty()) return rate_text(port, failure.baud);
      return rate_text(port, failure.baud) + " (" + failure.reason + ")";
    case PortStep::write_stalled: return "l'envoi sur " + port + " ne passe plus";
    case PortStep::write_failed:
      // Windows says no more than that it failed.
      if (failure.reason.empty() && failure.system_code == 0)
        return "l'envoi sur " + port + " a échoué"_latin1;
      // Either a text or a non-zero code is present here, so the colon always has something after
      // it.
      return "l'envoi sur " + port + " a échoué: "_latin1 + reason_text(failure);
    case PortStep::wait_failed:
      return "l'attente sur " + port + " a échoué: "_latin1 + reason_text(failure);
    case PortStep::read_failed:
      return "la lecture sur " + port + " a échoué: "_latin1 + reason_text(failure);
    case PortStep::none: break;
  }
  return {};
}

}  // namespace front
