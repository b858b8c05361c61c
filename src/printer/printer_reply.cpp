/*
 * Sorts a line from the printer into a ReplyKind and pulls out the numbers it carries. read_reply
 * trims the line and tests it against known beginnings and whole words in a fixed order; the first
 * match settles the kind, and a line that matches nothing stays |other|. Numbers go through
 * std::from_chars, which neither throws nor follows the locale, and the has_ flags tell which
 * fields were read whole. read_temperatures serves read_reply for both an ok and a report on its
 * own, and can also be called directly to update readings the caller holds.
 */
#include "printer/printer_reply.h"

#include <charconv>

namespace printer {
namespace {

// Cuts blanks and tabs only; a carriage return stays. "ok\r" still matches by its beginning, but
// "wait\r" would not equal "wait", so the line end must be off before such a word is compared. The
// result points into |text| and lives no longer than its characters.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Folds ASCII letters only, so the result depends neither on the locale nor on the sign of char,
// and bytes of a garbled line pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// |lower_part| must already be in lower case, since only |text| is folded.
bool contains_ignoring_case(std::string_view text, std::string_view lower_part) {
  if (lower_part.size() > text.size()) return false;
  for (std::size_t at = 0; at + lower_part.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < lower_part.size() && lower(text[at + i]) == lower_part[i]) ++i;
    if (i == lower_part.size()) return true;
  }
  return false;
}

// A whole number and nothing after it but blanks; anything else is a
// corrupted request, which the timeout rule recovers better than a guess.
bool read_request_number(std::string_view rest, std::uint64_t& number) {
  rest = trimmed(rest);
  if (!rest.empty() && (rest.front() == 'N' || rest.front() == 'n')) rest.remove_prefix(1);
  if (rest.empty()) return false;
  // For an unsigned type from_chars takes no sign and no leading blank, and it reports a number
  // beyond 64 bits as an error: "-1" and "N 12" are refused. For "1x" it stores 1 and stops at the
  // x, so |number| may have changed although the result is false.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  return error == std::errc{} && end == rest.data() + rest.size();
}

// "15 B3" and nothing after but blanks.
bool read_room(std::string_view rest, std::uint64_t& planner, std::uint64_t& buffer) {
  const char* const last = rest.data() + rest.size();
  const auto [p_end, p_error] = std::from_chars(rest.data(), last, planner);
  if (p_error != std::errc{} || p_end == rest.data()) return false;
  // For "15 B3" p_end stands before " B3", and trimming brings the B to the front.
  const std::string_view after = trimmed(std::string_view(p_end, static_cast<std::size_t>(last - p_end)));
  if (!starts_with(after, "B")) return false;
  return read_request_number(after.substr(1), buffer);
}

bool read_number_after(std::string_view line, std::string_view key, double& value) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return false;
  std::string_view rest = line.substr(at + key.size());
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return error == std::errc{} && end != rest.data();
}

// The target follows the reading as " /200.0".
bool read_target_after(std::string_view line, std::string_view key, double& target) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return false;
  const std::size_t slash = line.find('/', at);
  if (slash == std::string_view::npos) return false;
  // A colon before the slash means that the slash belongs to a later reading: in "T:25.0 B:60.0
  // /60.0" the nozzle has no target, and 60.0 must not be taken for it.
  const std::size_t next_key = line.find(':', at + key.size());
  if (next_key != std::string_view::npos && next_key < slash) return false;
  return read_number_after(line.substr(slash), "/", target);
}

// What the firmware prints as it stops for good.
bool is_fatal(std::string_view line) {
  // The runaway message is matched in either case, as both "Thermal Runaway" and "THERMAL RUNAWAY"
  // must count; the other texts must match exactly.
  return contains(line, "Printer halted") || contains(line, "kill()") ||
         contains(line, "MINTEMP") || contains(line, "MAXTEMP") ||
         contains_ignoring_case(line, "thermal runaway") ||
         contains(line, "Printer stopped due to errors");
}

}  // namespace

bool read_temperatures(std::string_view line, Temperatures& into) {
  // Works on a copy, so that a failed read leaves |into| untouched. Starting from the old values
  // also means that a bed or target absent from this line keeps what the caller had.
  Temperatures found = into;
  // " T:" or a line that starts with "T:"; "B@:" and "@:" are powers.
  std::size_t at = line.find("T:");
  while (at != std::string_view::npos && at > 0 && line[at - 1] != ' ') at = line.find("T:", at + 1);
  if (at == std::string_view::npos) return false;
  const std::string_view nozzle_part = line.substr(at);
  if (!read_number_after(nozzle_part, "T:", found.nozzle)) return false;
  found.has_nozzle = true;
  double target = 0;
  if (read_target_after(nozzle_part, "T:", target)) found.nozzle_target = target;
  // The blank is part of the search, and bed + 1 steps over it. A bed without a number does not
  // spoil the nozzle reading.
  std::size_t bed = line.find(" B:");
  if (bed != std::string_view::npos) {
    const std::string_view bed_part = line.substr(bed + 1);
    if (read_number_after(bed_part, "B:", found.bed)) {
      found.has_bed = true;
      if (read_target_after(bed_part, "B:", target)) found.bed_target = target;
    }
  }
  into = found;
  return true;
}

PrinterReply read_reply(std::string_view raw) {
  PrinterReply reply;
  const std::string_view line = trimmed(raw);
  if (starts_with(line, "ok")) {
    reply.kind = ReplyKind::ok;
    // ADVANCED_OK names the line and the room left: "ok N12 P15 B3".
    std::string_view rest = trimmed(line.substr(2));
    if (starts_with(rest, "N")) {
      rest.remove_prefix(1);
      const auto [end, error] =
          std::from_chars(rest.data(), rest.data() + rest.size(), reply.number);
      // The number must end at a blank or at the line's end. "ok N12x" is still an ok but names no
      // line, and the rest is dropped, so no free room is read from it either.
      reply.has_number = error == std::errc{} && end != rest.data() &&
                         (end == rest.data() + rest.size() || *end == ' ');
      rest = reply.has_number ? trimmed(rest.substr(static_cast<std::size_t>(end - rest.data()))) : "";
    }
    // Read into locals first, so that a planner count without a good buffer count never reaches
    // the reply.
    std::uint64_t planner = 0, buffer = 0;
    if (starts_with(rest, "P") && read_room(rest.substr(1), planner, buffer)) {
      reply.has_room = true;
      reply.planner_free = planner;
      reply.buffer_free = buffer;
    }
    reply.has_temperatures = read_temperatures(line, reply.temperatures);
    return reply;
  }
  if (starts_with(line, "Resend:") || starts_with(line, "rs ")) {
    // The lengths of "Resend:" and "rs ". A malformed number leaves the kind at |other|, so no
    // line is sent again on a guess.
    const std::size_t skip = line[0] == 'R' ? 7 : 3;
    if (read_request_number(line.substr(skip), reply.number)) {
      reply.kind = ReplyKind::resend;
      reply.has_number = true;
    }
    return reply;
  }
  if (starts_with(line, "echo:")) {
    // The firmware's own remarks never stop a print, whatever they quote.
    if (starts_with(line, "echo:busy:")) reply.kind = ReplyKind::busy;
    return reply;
  }
  if (starts_with(line, "busy:")) {
    reply.kind = ReplyKind::busy;
    return reply;
  }
  if (line == "start") {
    reply.kind = ReplyKind::start;
    return reply;
  }
  if (line == "wait") {
    reply.kind = ReplyKind::wait;
    return reply;
  }
  // Must come before the Error: check: "Error:Printer halted. kill() called!" fits both, and would
  // otherwise pass for an error the protocol recovers from.
  if (is_fatal(line)) {
    reply.kind = ReplyKind::fatal;
    return reply;
  }
  if (starts_with(line, "Error:") || starts_with(line, "error:")) {
    reply.kind = ReplyKind::error;
    // A rejected line: "..., Last Line: 9" names the last one taken.
    const std::size_t last = line.rfind("Last Line:");
    // The colon and the search from the end matter: in "Error:Line Number is not Last Line
    // Number+1, Last Line: 9" only the second mention counts, and 10 characters on stands " 9".
    // Without a good number the line is still an error.
    if (last != std::string_view::npos)
      reply.has_number = read_request_number(line.substr(last + 10), reply.number);
    return reply;
  }
  if (starts_with(line, "T:") || starts_with(line, "T0:")) {
    reply.has_temperatures = read_temperatures(line, reply.temperatures);
    if (reply.has_temperatures) reply.kind = ReplyKind::temperature;
    return reply;
  }
  return reply;
}

}  // namespace printer
