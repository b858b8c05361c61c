#include "front/outcome_message.h"

#include "platform/user_output.h"

namespace front {

const char out_of_memory_text[] = "m\xE9moire insuffisante";

std::string untouched_note(const std::string& path, bool in_place) {
  // A pipe or a device cannot keep a previous file: its reader has what came.
  return "; " + path +
         (in_place ? " n'a re\xE7u qu'une partie du fichier" : " n'a pas \xE9t\xE9 modifi\xE9");
}

void write_error_line(const std::string& text) {
  // Nothing more can be said when even this fails.
  (void)platform::write_error_text("visor-gcode: " + text + "\n");
}

void write_out_of_memory_line() noexcept {
  (void)platform::write_error_text_without_allocating(
      {"visor-gcode: ", out_of_memory_text, "\n"});
}

int output_status(bool written) {
  if (written) return 0;
  write_error_line("impossible d'\xE9" "crire sur la sortie standard");
  return 1;
}

std::string describe_failure(const GenerationResult& result, const std::string& path) {
  const std::string untouched = untouched_note(path, result.in_place);
  switch (result.outcome) {
    case GenerationOutcome::written:
      return {};
    case GenerationOutcome::cannot_create_file:
      return "impossible de cr\xE9" "er " + path + ": " + result.detail;
    // The two start failures keep the wording printer hosts already know.
    case GenerationOutcome::cannot_create_channel:
      return "Cannot create named pipe.";
    case GenerationOutcome::cannot_create_thread:
      return "Cannot create thread." + (result.detail.empty() ? "" : " (" + result.detail + ")");
    case GenerationOutcome::channel_failed:
      return "la g\xE9n\xE9ration s'est arr\xEAt\xE9" "e avant la fin" + untouched;
    case GenerationOutcome::write_failed:
      return "\xE9" "chec d'\xE9" "criture de " + path + " (" + result.detail + ")" + untouched;
    case GenerationOutcome::out_of_memory:
      return out_of_memory_text + untouched;
    case GenerationOutcome::stopped:
      return "interrompu" + untouched;
  }
  return "erreur inconnue" + untouched;
}

}  // namespace front
