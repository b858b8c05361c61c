#include "printer/file_lines.h"

#include <charconv>

#include "platform/display_text.h"
#include "platform/files/input_file.h"
#include "printer/block_lines.h"
#include "printer/line_frame.h"
#include "text/latin1_literal.h"

namespace printer {
namespace {

// Room for the host's own lines (the start, recoveries, the switch-off) in
// the numbers that a line's length is checked against.
constexpr std::uint64_t host_lines_margin = 1000;

enum class LineCheck { send, skip, numbered, checksum };

std::string number_text(std::uint64_t value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// What of |raw| goes to the printer, in |out|.
LineCheck prepare(std::string_view raw, LineRules rules, std::string& out) {
  if (rules == LineRules::verbatim) {
    out.assign(raw);
  } else {
    const std::size_t comment = raw.find(';');
    if (comment != std::string_view::npos) raw = raw.substr(0, comment);
    out.clear();
    for (const char c : raw)
      if (c != '\r') out.push_back(c);
    std::size_t begin = 0;
    while (begin < out.size() && is_blank(out[begin])) ++begin;
    std::size_t end = out.size();
    while (end > begin && is_blank(out[end - 1])) --end;
    out.assign(out, begin, end - begin);
    if (out.empty()) return LineCheck::skip;
  }
  // The firmware reads a leading N as the line's number and '*' as the
  // start of its checksum: such a line cannot be numbered again.
  std::size_t first = 0;
  while (first < out.size() && out[first] == ' ') ++first;
  if (first + 1 < out.size() && (out[first] == 'N' || out[first] == 'n') &&
      out[first + 1] >= '0' && out[first + 1] <= '9')
    return LineCheck::numbered;
  if (out.find('*') != std::string::npos) return LineCheck::checksum;
  return LineCheck::send;
}

}  // namespace

struct FileLines::State {
  platform::InputFile file;
  BlockLines lines;
  std::string path;
  std::string shown;  // the path as messages name it (marked)
  LineRules rules = LineRules::cleaned;
  std::uint64_t total = 0;
  std::uint64_t file_line = 0;
  std::uint64_t sent = 0;
  std::size_t longest_text = 0;
  std::string raw, text, error;

  std::string where(std::uint64_t line) const {
    return shown + ", ligne " + number_text(line) + " : ";
  }
  std::string changed_text() const {
    return shown + " a changé pendant l'impression (ligne "_latin1 + number_text(file_line) + ")";
  }
  bool next_raw() { return lines.next(file, raw); }
  bool rewind() {
    std::string reason;
    lines.restart();
    return file.rewind(reason);
  }
};

FileLines::FileLines() : state_(std::make_unique<State>()) {}
FileLines::~FileLines() = default;

bool FileLines::open(const std::string& path, LineRules rules, std::string& error) {
  State& s = *state_;
  s = State{};
  s.path = path;
  s.shown = platform::shown_name(path);
  s.rules = rules;
  // The file may be rewritten while it is open: the second reading says so.
  platform::InputFileRules opening;
  opening.others_may_write = true;
  std::string reason;
  if (!s.file.open(path, opening, reason)) {
    error = "impossible d'ouvrir "_latin1 + s.shown;
    return false;
  }
  std::uint64_t longest_line = 0;
  while (s.next_raw()) {
    ++s.file_line;
    switch (prepare(s.raw, rules, s.text)) {
      case LineCheck::skip:
        continue;
      case LineCheck::numbered:
        error = s.where(s.file_line) +
                "la ligne porte déjà un numéro (N...) : retirez-le avant d'imprimer"_latin1;
        return false;
      case LineCheck::checksum:
        error = s.where(s.file_line) +
                "la ligne porte déjà une somme de contrôle (*) : retirez-la avant d'imprimer"_latin1;
        return false;
      case LineCheck::send:
        break;
    }
    ++s.total;
    if (s.text.size() > s.longest_text) {
      s.longest_text = s.text.size();
      longest_line = s.file_line;
    }
  }
  if (s.lines.failed()) {
    error = "erreur de lecture de "_latin1 + s.shown;
    return false;
  }
  if (s.total == 0) {
    error = s.shown + " ne contient aucune ligne à imprimer"_latin1;
    return false;
  }
  const std::uint64_t largest_number = s.total + host_lines_margin;
  if (framed_length_at_most(largest_number, s.longest_text) > firmware_line_capacity) {
    // The longest line is not always the first one too long: find that one.
    std::uint64_t line = 0;
    s.rewind();
    while (s.next_raw()) {
      ++line;
      if (prepare(s.raw, rules, s.text) != LineCheck::send) continue;
      const std::size_t framed = framed_length_at_most(largest_number, s.text.size());
      if (framed > firmware_line_capacity) {
        longest_line = line;
        s.longest_text = s.text.size();
        break;
      }
    }
    error = s.where(longest_line) + "ligne trop longue pour l'imprimante ("_latin1 +
            number_text(framed_length_at_most(largest_number, s.longest_text)) +
            " caractères avec son numéro et sa somme de contrôle, "_latin1 +
            number_text(firmware_line_capacity) + " au plus)";
    return false;
  }
  s.file_line = 0;
  if (!s.rewind()) {
    error = "erreur de lecture de "_latin1 + s.shown;
    return false;
  }
  return true;
}

std::uint64_t FileLines::total_lines() const { return state_->total; }

LineRead FileLines::next(std::string_view& text, std::uint64_t& file_line) {
  State& s = *state_;
  // The file is read again as it is sent: a line that no longer passes the
  // checks, or more or fewer lines than counted, is a file that changed.
  while (s.next_raw()) {
    ++s.file_line;
    const LineCheck check = prepare(s.raw, s.rules, s.text);
    if (check == LineCheck::skip) continue;
    if (check != LineCheck::send || s.sent == s.total || s.text.size() > s.longest_text) {
      s.error = s.changed_text();
      return LineRead::failed;
    }
    ++s.sent;
    text = s.text;
    file_line = s.file_line;
    return LineRead::line;
  }
  if (s.lines.failed()) {
    s.error = "erreur de lecture de "_latin1 + s.shown + " (ligne " + number_text(s.file_line + 1) + ")";
    return LineRead::failed;
  }
  if (s.sent != s.total) {
    s.error = s.changed_text();
    return LineRead::failed;
  }
  return LineRead::end;
}

const std::string& FileLines::error() const { return state_->error; }

}  // namespace printer
