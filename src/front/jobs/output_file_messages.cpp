/*
 * Puts a failure of the print file's target into one French line in ISO-8859-1. failure_text is
 * the way in for a TargetFailure: it marks the name once, then picks by step the small builder
 * that holds the sentence, and the builders that quote the system end in with_reason. left_note
 * makes a separate tail, to be added after such a line. Nothing here keeps state, and the builders
 * escape nothing, so whoever calls one directly must pass names already marked. Accented literals
 * carry _latin1; plain ASCII ones go without it, as their bytes are the same in either encoding.
 */
#include "front/jobs/output_file_messages.h"

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace front::output_file_messages {

// |reason| is not tested for being empty: the line would then end on a bare ": ". Steps that come
// without a system text therefore have builders that do not pass through here.
std::string with_reason(const std::string& what, const std::string& reason) {
  return what + ": " + reason;
}

std::string write_impossible(const std::string& reason) {
  return with_reason("écriture impossible"_latin1, reason);
}

std::string creation_impossible(const std::string& directory, const std::string& reason) {
  return with_reason("création impossible dans "_latin1 + directory, reason);
}

// The cause is fixed and no system error goes with it, so the colon is written out here and there
// is no |reason| to pass.
std::string no_free_temporary_name(const std::string& directory) {
  return "création impossible dans "_latin1 + directory + ": aucun nom de fichier temporaire libre";
}

std::string opening_impossible(const std::string& name, const std::string& reason) {
  return with_reason("ouverture de " + name + " impossible", reason);
}

std::string replacing_impossible(const std::string& name, const std::string& reason) {
  return with_reason("remplacement de " + name + " impossible", reason);
}

std::string rights_not_kept(const std::string& name, const std::string& reason) {
  return with_reason("les droits de " + name + " ne peuvent être repris"_latin1, reason);
}

std::string link_unreadable(const std::string& name, const std::string& reason) {
  return with_reason("lien " + name + " illisible", reason);
}

std::string link_of_another_in_shared_directory(const std::string& name) {
  // Adjacent literals are joined before the suffix applies, so the one _latin1 at the end converts
  // all three pieces. The first literal stands apart, before the name, and needs its own.
  return "le lien "_latin1 + name +
         " appartient à un autre utilisateur, dans un répertoire ouvert à tous (sticky): il "
         "n'est pas suivi, il pourrait mener au fichier de quelqu'un d'autre"_latin1;
}

std::string standard_output_unusable(const std::string& reason) {
  return with_reason("sortie standard inutilisable", reason);
}

std::string is_a_directory(const std::string& name) {
  return name + " est un répertoire"_latin1;
}

std::string no_such_directory(const std::string& directory) {
  return "le répertoire "_latin1 + directory + " n'existe pas";
}

std::string file_append_only(const std::string& name) {
  return name + " n'accepte que des ajouts (attribut a): il ne peut être remplacé"_latin1;
}

std::string file_immutable(const std::string& name) {
  return name + " est immuable (attribut i): il ne peut être remplacé"_latin1;
}

std::string mount_point(const std::string& name) {
  return name + " est un point de montage: il ne peut être remplacé tant qu'il est monté"_latin1;
}

std::string directory_append_only(const std::string& directory) {
  return "le répertoire "_latin1 + directory +
         " n'accepte que des ajouts (attribut a): un fichier ne peut y être remplacé"_latin1;
}

std::string directory_immutable(const std::string& directory) {
  return "le répertoire "_latin1 + directory +
         " est immuable (attribut i): aucun fichier ne peut y être créé"_latin1;
}

std::string owned_by_another_in_sticky_directory(const std::string& name) {
  return name +
         " appartient à un autre utilisateur, dans un répertoire où seul le propriétaire d'un "
         "fichier peut le remplacer"_latin1;
}

std::string serial_port_refused(const std::string& name) {
  // The name comes twice: the second completes the command to type, as in "--print /dev/ttyUSB0".
  return name +
         " est un port série: le G-code envoyé d'un bloc déborde la mémoire de réception de "
         "l'imprimante; pour imprimer par USB: --print "_latin1 +
         name;
}

std::string serial_line_terminal_refused(const std::string& name) {
  // Unlike serial_port_refused this offers no --print: the name is only at this moment a way to a
  // serial line.
  return name +
         " mène en ce moment à un port série: le G-code envoyé d'un bloc déborderait la mémoire "
         "de réception de ce qui y est branché"_latin1;
}

// Neutral wording for a refused kind that has no sentence of its own in failure_text.
std::string target_refused(const std::string& name) {
  return name + " ne peut recevoir le fichier";
}

std::string device_refused(const std::string& device, const std::string& reason) {
  return with_reason("le périphérique "_latin1 + device + " ne peut recevoir le fichier", reason);
}

std::string left_note(const std::string& name, platform::TargetLeft left) {
  using platform::TargetLeft;
  // There is no default, so a compiler that warns of unhandled enumerators points here when
  // TargetLeft gains one.
  switch (left) {
    // Each note opens with "; " because it follows a failure on the same line: "écriture
    // impossible: No space left on device" becomes "...; x.g n'a pas été modifié".
    case TargetLeft::unchanged: return "; " + name + " n'a pas été modifié"_latin1;
    case TargetLeft::not_created: return "; " + name + " n'a pas été créé"_latin1;
    // A pipe or a device keeps no previous file: its reader has what came.
    case TargetLeft::got_nothing: return "; " + name + " n'a rien reçu"_latin1;
    case TargetLeft::got_part: return "; " + name + " n'a reçu qu'une partie du fichier"_latin1;
  }
  // Reached only by a value outside the cases above; the empty note leaves the line it is added to
  // unchanged.
  return {};
}

std::string failure_text(const platform::TargetFailure& failure) {
  using platform::TargetStep;
  // Marked before the switch, so no case can let a control byte of the name reach the terminal.
  // The field holds a directory for some steps: create with "out" gives "création impossible dans
  // out: ...".
  const std::string name = platform::shown_name(failure.name);
  // Used without marking: it has to arrive fit to show, and code that fills a TargetFailure must
  // see to that.
  const std::string& reason = failure.reason;
  switch (failure.step) {
    // The only step for which |kind| is read. The two serial kinds are tested first because each
    // has its own explanation; whatever is left gets the general refusal.
    case TargetStep::kind_refused:
      if (failure.kind == platform::TargetKind::serial_port) return serial_port_refused(name);
      if (failure.kind == platform::TargetKind::serial_line_terminal)
        return serial_line_terminal_refused(name);
      return target_refused(name);
    case TargetStep::open: return opening_impossible(name, reason);
    case TargetStep::is_a_directory: return is_a_directory(name);
    case TargetStep::no_such_directory: return no_such_directory(name);
    case TargetStep::follow_link: return link_unreadable(name, reason);
    case TargetStep::link_of_another_in_shared_directory:
      return link_of_another_in_shared_directory(name);
    case TargetStep::create: return creation_impossible(name, reason);
    case TargetStep::no_free_temporary_name: return no_free_temporary_name(name);
    case TargetStep::keep_rights: return rights_not_kept(name, reason);
    case TargetStep::file_immutable: return file_immutable(name);
    case TargetStep::file_append_only: return file_append_only(name);
    case TargetStep::directory_immutable: return directory_immutable(name);
    case TargetStep::mount_point: return mount_point(name);
    case TargetStep::directory_append_only: return directory_append_only(name);
    case TargetStep::owned_by_another_in_sticky_directory:
      return owned_by_another_in_sticky_directory(name);
    case TargetStep::device_takes_nothing: return device_refused(name, reason);
    case TargetStep::standard_output: return standard_output_unusable(reason);
    // The name is left out, as for standard output, so it may be empty here.
    case TargetStep::write: return write_impossible(reason);
    case TargetStep::replace: return replacing_impossible(name, reason);
    // No failure gives an empty text, as does a step without a case.
    case TargetStep::none: break;
  }
  return {};
}

}  // namespace front::output_file_messages
