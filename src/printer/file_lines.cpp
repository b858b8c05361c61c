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

enum class LineCheck { send, skip, numbered, checksum, control_byte, not_a_command };

// How many lines between two looks at a stop request while a file is
// checked: a 60 MB file is a few million lines.
constexpr std::uint64_t lines_between_stop_checks = 4096;

std::string number_text(std::uint64_t value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// 0x1B for ESC: the byte itself would act on the terminal.
std::string byte_text(char c) {
  const char* digits = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  return std::string("0x") + digits[byte >> 4] + digits[byte & 0xF];
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A byte no G-code text holds: the controls but tab and carriage return.
// Bytes of the upper half pass: UTF-8 in comments and M117's text.
bool is_control_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F;
}

// The first control byte of |raw|, or npos.
std::size_t first_control_byte(std::string_view raw) {
  for (std::size_t i = 0; i < raw.size(); ++i)
    if (is_control_byte(raw[i])) return i;
  return std::string_view::npos;
}

// A command the firmware runs starts with G, M or T and its number; what
// else a line starts with is no G-code (a binary file, a text file).
bool starts_with_command(std::string_view text) {
  if (text.size() < 2) return false;
  const char letter = text[0];
  const bool known = letter == 'G' || letter == 'g' || letter == 'M' || letter == 'm' ||
                     letter == 'T' || letter == 't';
  return known && text[1] >= '0' && text[1] <= '9';
}

// What of |raw| goes to the printer, in |out|.
LineCheck prepare(std::string_view raw, LineRules rules, std::string& out) {
  if (rules == LineRules::verbatim) {
    out.assign(raw);
  } else {
    if (first_control_byte(raw) != std::string_view::npos) return LineCheck::control_byte;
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
  if (rules == LineRules::cleaned && !starts_with_command(out)) return LineCheck::not_a_command;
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
  bool interrupted = false;
  bool grew = false;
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

bool FileLines::open(const std::string& file_path, LineRules rules, std::string& error,
                     const FileChecking& checking) {
  State& s = *state_;
  s = State{};
  s.path = file_path;
  s.shown = checking.shown_path.empty() ? platform::shown_name(file_path) : checking.shown_path;
  const std::string& path = s.shown;
  const auto& stop_requested = checking.stop_requested;
  s.rules = rules;
  // The file may be rewritten while it is open: the second reading says so.
  platform::InputFileRules opening;
  opening.others_may_write = true;
  std::string reason;
  if (!s.file.open(file_path, opening, reason)) {
    error = "impossible d'ouvrir "_latin1 + path;
    return false;
  }
  // A pipe or a device cannot be read a second time, and waiting for a
  // pipe's writer would hold the print before it starts.
  switch (s.file.facts().kind) {
    case platform::FileKind::regular:
      break;
    case platform::FileKind::directory:
      error = path + " est un dossier, pas un fichier G-code";
      return false;
    case platform::FileKind::fifo:
      error = path + " est un tube nommé : imprimez un fichier ordinaire"_latin1;
      return false;
    case platform::FileKind::device:
    case platform::FileKind::other:
      error = path + " n'est pas un fichier ordinaire";
      return false;
  }
  std::uint64_t longest_line = 0;
  while (s.next_raw()) {
    ++s.file_line;
    if (stop_requested && s.file_line % lines_between_stop_checks == 0 && stop_requested()) {
      s.interrupted = true;
      error = "vérification de "_latin1 + path + " interrompue";
      return false;
    }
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
      case LineCheck::control_byte:
        error = s.where(s.file_line) + "octet de contrôle "_latin1 +
                byte_text(s.raw[first_control_byte(s.raw)]) +
                " : ce n'est pas un fichier G-code texte";
        return false;
      case LineCheck::not_a_command:
        error = s.where(s.file_line) +
                "la ligne ne commence pas par une commande G, M ou T : ce n'est pas un "
                "fichier G-code";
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
bool FileLines::interrupted() const { return state_->interrupted; }
bool FileLines::grew() const { return state_->grew; }

LineRead FileLines::next(std::string_view& text, std::uint64_t& file_line) {
  State& s = *state_;
  // The file is read again as it is sent: a line that no longer passes the
  // checks, or more or fewer lines than counted, is a file that changed.
  while (s.next_raw()) {
    ++s.file_line;
    const LineCheck check = prepare(s.raw, s.rules, s.text);
    if (check == LineCheck::skip) continue;
    // Every line checked went out: what was added since is not printed.
    if (s.sent == s.total) {
      s.grew = true;
      return LineRead::end;
    }
    if (check != LineCheck::send || s.text.size() > s.longest_text) {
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
