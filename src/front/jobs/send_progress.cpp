/*
 * Puts the state and the result of a sending into words: a progress text, a closing line, an exit
 * status and JSON members. The functions keep no state and work only from their arguments. The
 * last three read the same SendOutcome, where an empty kind, path or print_started means the host
 * did not say, and each keeps that case apart from a plain no.
 */
#include "front/jobs/send_progress.h"

#include <charconv>
#include <cmath>

#include "platform/display_text.h"
#include "text/latin1_literal.h"
#include "text/json_text.h"

namespace front {

namespace {

// One decimal, with a French comma, never through the locale.
std::string one_decimal(double value) {
  // A number too long for the buffer makes to_chars report an error, and a question mark is shown
  // instead.
  char digits[32];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value,
                                    std::chars_format::fixed, 1);
  if (error != std::errc()) return "?";
  std::string text(digits, end);
  if (auto dot = text.find('.'); dot != std::string::npos) text[dot] = ',';
  return text;
}

constexpr double bytes_per_megabyte = 1e6;

}  // namespace

std::string send_progress_text(std::uint64_t sent, std::uint64_t total, double seconds) {
  std::string text = "Envoi: " + one_decimal(static_cast<double>(sent) / bytes_per_megabyte) +
                     " / " + one_decimal(static_cast<double>(total) / bytes_per_megabyte) + " Mo";
  // Very early rates would be erratic, and a rate of zero could not divide the bytes left.
  if (seconds > 0.2 && sent > 0) {
    double rate = static_cast<double>(sent) / seconds;
    text += ", " + one_decimal(rate / bytes_per_megabyte) + " Mo/s";
    // The min keeps the unsigned subtraction from wrapping if more was sent than announced. With
    // 12000000 of 63609747 bytes sent in 1 s, 51609747 are left at 12000000 per second: 4.3 s,
    // rounded up to 5.
    double left = static_cast<double>(total - std::min(sent, total)) / rate;
    auto whole = static_cast<long long>(std::ceil(left));
    if (whole >= 60)
      text += ", reste " + std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
    else
      text += ", reste " + std::to_string(whole) + " s";
  }
  return text;
}

std::string send_end_line(const upload::SendOutcome& outcome, const upload::HostUrl& url,
                          bool start_asked) {
  std::string name(outcome.kind ? upload::kind_name(*outcome.kind) : "");
  // The URL and the host's path pass through shown_name because this line may go to a terminal.
  std::string line = "Fichier envoyé à "_latin1 + name + " (" + platform::shown_name(url.shown()) +
                     ")" +
                     (outcome.remote_path.empty()
                          ? ", qui n'a pas dit où il l'a rangé; "_latin1
                          : ": " + platform::shown_name(outcome.remote_path) + "; ");
  if (!start_asked) return line + "impression non demandée"_latin1;
  if (!outcome.print_started) return line + name + " ne dit pas si l'impression a démarré"_latin1;
  if (*outcome.print_started) return line + "impression lancée"_latin1;
  return line + "impression NON lancée: "_latin1 + name +
         " ne l'a pas démarrée (imprimante occupée ou déconnectée?)"_latin1;
}

int send_exit_status(const upload::SendOutcome& outcome, bool start_asked) {
  if (!outcome.stored) return 1;
  // An empty optional does not compare equal to false, so a silent host falls through to 0.
  if (start_asked && outcome.print_started == false) return print_not_started_exit_code;
  return 0;
}

std::string send_json_members(const upload::SendOutcome& outcome, const upload::HostUrl& url) {
  std::string members = ",\"host\":" + text::json_string(url.shown());
  members += ",\"kind\":" +
             (outcome.kind ? text::json_string(upload::kind_word(*outcome.kind)) : "null");
  members += ",\"remote_path\":" +
             (outcome.remote_path.empty() ? "null" : text::json_string(outcome.remote_path));
  members += ",\"print_started\":";
  members += outcome.print_started ? (*outcome.print_started ? "true" : "false") : "null";
  return members;
}

}  // namespace front
