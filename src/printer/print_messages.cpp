/*
 * Builds the session's French texts as ISO-8859-1 strings: accented literals go through _latin1,
 * numbers through number_text and places in the file through at_line. The functions share no state
 * and return new strings. Port names and the printer's own words pass through platform::shown_name
 * before they join a sentence.
 */
#include "printer/print_messages.h"

#include <charconv>

#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace printer {
namespace {

// The largest 64-bit value has 20 digits, so 24 bytes are enough; to_chars writes no terminator,
// hence the string ends at the pointer it returns.
std::string number_text(std::uint64_t value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// 0 stands for no line yet, as file lines count from 1.
std::string at_line(std::uint64_t file_line) {
  if (file_line == 0) return "avant la première ligne du fichier"_latin1;
  return "à la ligne "_latin1 + number_text(file_line) + " du fichier";
}

}  // namespace

std::string never_answered_text(const PortLabel& port) {
  return "l'imprimante ne répond pas sur "_latin1 + platform::shown_name(port.name) + " à "_latin1 +
         number_text(port.baud) + " bauds";
}

std::string not_responding_text() { return "l'imprimante ne répond plus"_latin1; }

// A file_line of 0 stands for a line with no place in the file, which is then named by |number|: 0
// and 103 give "la ligne numéro 103".
std::string resend_failures_text(std::uint64_t file_line, std::uint64_t number, int failures) {
  const std::string which = file_line != 0 ? "la ligne " + number_text(file_line) + " du fichier"
                                           : "la ligne numéro "_latin1 + number_text(number);
  return which + " a été refusée "_latin1 + number_text(static_cast<std::uint64_t>(failures)) +
         " fois de suite par l'imprimante : la liaison est trop mauvaise"_latin1;
}

std::string printer_stopped_text(std::string_view printer_said) {
  // The printer's own words: whatever bytes it sent.
  return "l'imprimante a arrêté l'impression : "_latin1 + platform::shown_name(printer_said);
}

std::string board_restarted_text() {
  return "l'imprimante a redémarré pendant l'impression : l'impression est perdue"_latin1;
}

std::string link_lost_text(const PortLabel& port, std::uint64_t file_line) {
  return "liaison perdue avec l'imprimante sur "_latin1 + platform::shown_name(port.name) + " " +
         at_line(file_line);
}

std::string cancelled_text(std::uint64_t file_line) {
  return "impression annulée "_latin1 + at_line(file_line);
}

// The leading semicolon lets the note follow a message already written.
std::string switch_off_note(bool confirmed) {
  return confirmed ? std::string("; chauffage, ventilateur et moteurs arrêtés"_latin1)
                   : std::string("; l'imprimante n'a pas confirmé l'arrêt du chauffage, du ventilateur et des moteurs"_latin1);
}

std::string switching_off_text() {
  return "arrêt du chauffage, du ventilateur et des moteurs..."_latin1;
}

std::string heating_wait_goes_on_text() {
  return "l'imprimante ne lit pas les commandes pendant qu'elle chauffe : "
         "le chauffage s'arrêtera à la fin de l'attente"_latin1;
}

}  // namespace printer
