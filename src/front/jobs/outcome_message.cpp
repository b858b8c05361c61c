/*
 * Words the end of a run for the user and writes such texts to the error output behind the
 * program's name. Failures that can come after work on the file has begun get a note on the state
 * it was left in, built from the result; the failures to create the file, the channel or the
 * thread go without it.
 */
#include "front/jobs/outcome_message.h"

#include "front/jobs/output_file_messages.h"
#include "platform/files/output_file.h"
#include "platform/user_output.h"
#include "text/latin1_literal.h"

namespace front {

const char* const out_of_memory_text = "mémoire insuffisante"_latin1;

// For use without a GenerationResult: the state of the target is asked of the platform instead of
// being read from |result.left|.
std::string untouched_note(const std::string& path) {
  return output_file_messages::left_note(path, platform::target_left_unopened(path));
}

void write_error_line(const std::string& text) {
  // Nothing more can be said when even this fails.
  (void)platform::write_error_text("visor-gcode: " + text + "\n");
}

// The parts are handed over separately because joining them into a string would need memory, which
// has just run out.
void write_out_of_memory_line() noexcept {
  (void)platform::write_error_text_without_allocating(
      {"visor-gcode: ", out_of_memory_text, "\n"});
}

int output_status(bool written) {
  if (written) return 0;
  write_error_line("impossible d'écrire sur la sortie standard"_latin1);
  return 1;
}

std::string describe_failure(const GenerationResult& result, const std::string& path) {
  const std::string untouched = output_file_messages::left_note(path, result.left);
  switch (result.outcome) {
    case GenerationOutcome::written:
      return {};
    case GenerationOutcome::cannot_create_file:
      return "impossible de créer "_latin1 + path + ": " + result.detail;
    // The two start failures keep the wording printer hosts already know.
    case GenerationOutcome::cannot_create_channel:
      return "Cannot create named pipe.";
    case GenerationOutcome::cannot_create_thread:
      // The detail is put in brackets only when there is one, so an empty detail leaves no " ()"
      // behind.
      return "Cannot create thread." + (result.detail.empty() ? "" : " (" + result.detail + ")");
    case GenerationOutcome::channel_failed:
      return "la génération s'est arrêtée avant la fin"_latin1 + untouched;
    case GenerationOutcome::write_failed:
      return "échec d'écriture de "_latin1 + path + " (" + result.detail + ")" + untouched;
    case GenerationOutcome::out_of_memory:
      return out_of_memory_text + untouched;
    case GenerationOutcome::stopped:
      return "interrompu" + untouched;
  }
  // Reached only by a value outside the enumeration's cases. With no default in the switch, a
  // compiler can warn when a new outcome has no text.
  return "erreur inconnue" + untouched;
}

}  // namespace front
