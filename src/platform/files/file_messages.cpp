/*
 * Words the failures of writing a target file in French. Where the system gives a reason, the text
 * goes through with_reason; the refusals that need none state their cause in the sentence itself.
 * Accented literals carry the _latin1 suffix, while names and reasons are joined byte for byte, so
 * callers must pass them in the encoding the whole message is to have.
 */
#include "platform/files/file_messages.h"

#include "text/latin1_literal.h"

namespace platform::file_messages {

// An empty reason still leaves ": " at the end, so callers need a real one.
std::string with_reason(const std::string& what, const std::string& reason) {
  return what + ": " + reason;
}

std::string write_impossible(const std::string& reason) {
  return with_reason("écriture impossible"_latin1, reason);
}

std::string creation_impossible(const std::string& directory, const std::string& reason) {
  return with_reason("création impossible dans "_latin1 + directory, reason);
}

std::string no_free_temporary_name(const std::string& directory) {
  return "création impossible dans "_latin1 + directory + ": aucun nom de fichier temporaire libre";
}

// Plain ASCII literals need no _latin1: their bytes are the same in both encodings.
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

std::string standard_output_unusable(const std::string& reason) {
  return with_reason("sortie standard inutilisable", reason);
}

std::string is_a_directory(const std::string& name) {
  return name + " est un répertoire"_latin1;
}

std::string no_such_directory(const std::string& directory) {
  return "le répertoire "_latin1 + directory + " n'existe pas";
}

// The letter in brackets is the one lsattr shows and chattr takes, so the user can find the
// attribute.
std::string file_append_only(const std::string& name) {
  return name + " n'accepte que des ajouts (attribut a): il ne peut être remplacé"_latin1;
}

std::string file_immutable(const std::string& name) {
  return name + " est immuable (attribut i): il ne peut être remplacé"_latin1;
}

// An append-only directory still takes new names, so only replacing is refused here; an immutable
// one refuses creation as well.
std::string directory_append_only(const std::string& directory) {
  return "le répertoire "_latin1 + directory +
         " n'accepte que des ajouts (attribut a): un fichier ne peut y être remplacé"_latin1;
}

std::string directory_immutable(const std::string& directory) {
  return "le répertoire "_latin1 + directory +
         " est immuable (attribut i): aucun fichier ne peut y être créé"_latin1;
}

// Adjacent literals are joined before the suffix applies, so one _latin1 at the end covers both
// pieces.
std::string owned_by_another_in_sticky_directory(const std::string& name) {
  return name +
         " appartient à un autre utilisateur, dans un répertoire où seul le propriétaire d'un "
         "fichier peut le remplacer"_latin1;
}

// The name comes twice: the second ends the suggested option, as in "--print /dev/ttyUSB0", so
// nothing may be added after it.
std::string serial_port_refused(const std::string& name) {
  return name +
         " est un port série: le G-code envoyé d'un bloc déborde la mémoire de réception de "
         "l'imprimante; pour imprimer par USB: --print "_latin1 +
         name;
}

std::string device_refused(const std::string& device, const std::string& reason) {
  return with_reason("le périphérique "_latin1 + device + " ne peut recevoir le fichier", reason);
}

}  // namespace platform::file_messages
