/*
 * Builds the French messages shown when the form can't be opened, either because of the terminal
 * itself or because its window is too small. Each of them points to the command line mode as the
 * way to work without the form. The functions only return text; showing it is left to the caller.
 */
#include "front/form/terminal_refusals.h"

#include "front/form/form_layout.h"
#include "platform/display_text.h"
#include "text/latin1_literal.h"

namespace front {

namespace {

std::string type_refusal(const std::string& why) {
  return "visor-gcode: " + why +
         ", le formulaire ne peut pas s'afficher; "
         "sans formulaire: visor-gcode --help";
}

}  // namespace

std::string console_refusal_text(const platform::ConsoleOpening& opening) {
  std::string quoted_type = "\"";
  quoted_type += platform::shown_name(opening.terminal_type);
  quoted_type += '"';
  switch (opening.problem) {
    case platform::ConsoleProblem::no_terminal:
      return "visor-gcode: le formulaire a besoin d'un terminal, et il n'y en a pas; "
             "sans terminal, utilisez le mode ligne de commande (visor-gcode --help)";
    case platform::ConsoleProblem::no_console:
      return "visor-gcode: le formulaire a besoin d'une console, et il n'y en a pas; "
             "sans console, utilisez le mode ligne de commande (visor-gcode --help)";
    case platform::ConsoleProblem::unknown_terminal_type:
      return type_refusal("type de terminal " + quoted_type + " inconnu");
    case platform::ConsoleProblem::cannot_place_cursor:
      // TERM=dumb, a printing terminal: the form would be a blank screen.
      return type_refusal("le terminal " + quoted_type + " ne sait pas placer le curseur");
    case platform::ConsoleProblem::none: break;
  }
  // Reached when there is no problem to report: the empty string means that there is nothing to
  // refuse.
  return {};
}

std::vector<std::string> too_small_lines(platform::TerminalSize window) {
  // The sizes are given as columns by rows, and the required ones come from minimum_terminal_size,
  // so the advice follows that constant. Each element is one line of the message, without a
  // newline.
  return {"Fenêtre trop petite pour le formulaire ("_latin1 + std::to_string(window.columns) +
              " x " + std::to_string(window.rows) + ").",
          "Agrandissez-la à au moins "_latin1 + std::to_string(minimum_terminal_size.columns) +
              " colonnes sur " + std::to_string(minimum_terminal_size.rows) + " lignes.",
          "Le mode ligne de commande fonctionne à toute taille (visor-gcode --help)."_latin1};
}

}  // namespace front
