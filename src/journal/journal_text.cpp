/*
 * Turns a JournalRecord into text and back, and derives the journal's file name from the port.
 * journal_text() gives each value a line of its own and escapes the strings, so that a line feed
 * inside one cannot split its line. read_journal() works in two passes: it gathers the lines into
 * a map while checking their form, then takes the expected keys out of that map, so that whatever
 * remains is unknown. The caller's record is assigned only after the last check has passed.
 */
#include "journal/journal_text.h"

#include <charconv>
#include <cmath>
#include <map>
#include <system_error>

namespace journal {

namespace {

constexpr char first_line[] = "# visor-gcode print journal";
constexpr char last_line[] = "end of journal";
constexpr char separator[] = " = ";
constexpr char hex_digits[] = "0123456789abcdef";

// The backslash is left out because it starts an escape: a name holding the four characters \x41
// would otherwise come back as A.
bool plain(unsigned char c) { return c >= 0x20 && c <= 0x7e && c != '\\'; }

std::string escaped(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    // A plain char may be signed, which would make 0xe9 negative and its shift useless as an
    // index. As unsigned it splits into 14 and 9, written \xe9.
    auto byte = static_cast<unsigned char>(c);
    if (plain(byte)) {
      out += c;
      continue;
    }
    out += "\\x";
    out += hex_digits[byte >> 4];
    out += hex_digits[byte & 15];
  }
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescaped(std::string_view value, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    // An escape is four characters long, so index i + 3 must exist: \x4 at the end of a value is
    // refused, while \x41 is read and skipped whole.
    if (i + 3 >= value.size()) return false;
    if (value[i + 1] != 'x') return false;
    int high = hex_value(value[i + 2]), low = hex_value(value[i + 3]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

std::string number_text(std::uint64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string number_text(std::int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Without a format or a precision, to_chars gives the shortest text that reads back as the very
// same double, with a point whatever the locale.
std::string number_text(double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <typename Number>
bool read_number(std::string_view text, Number& value) {
  if (text.empty()) return false;
  // from_chars stops at the first character it cannot use, so the end pointer is checked too:
  // 23l8004 would otherwise pass as 23. For an unsigned type it takes no minus sign, and a number
  // too large shows in |ec|.
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

const char* end_word(PrintEnd end) {
  switch (end) {
    case PrintEnd::none:
      return "none";
    case PrintEnd::done:
      return "done";
    case PrintEnd::cancelled:
      return "cancelled";
    case PrintEnd::failed:
      break;
  }
  return "failed";
}

// Compares with end_word(), so that reading and writing share the same words. A new PrintEnd must
// be added both to that switch and to this list: missing from the switch, it would be written as
// "failed".
bool read_end(std::string_view word, PrintEnd& end) {
  for (PrintEnd e : {PrintEnd::none, PrintEnd::done, PrintEnd::cancelled, PrintEnd::failed})
    if (word == end_word(e)) {
      end = e;
      return true;
    }
  return false;
}

// Appended piece by piece: GCC 12 warns falsely of an overlap in
// "\"" + key + "\"".
std::string quoted(std::string_view key, const char* after) {
  std::string text = "\"";
  text.append(key);
  text += '"';
  text += after;
  return text;
}

// 64 digits, lower case only, although hex_value() takes both cases for the escapes.
bool is_hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (hex_value(c) < 0 || (c >= 'A' && c <= 'F')) return false;
  return true;
}

}  // namespace

bool operator==(const OwnValues& a, const OwnValues& b) {
  return a.calibration == b.calibration && a.temperature == b.temperature && a.speed == b.speed;
}

bool operator==(const JournalRecord& a, const JournalRecord& b) {
  return a.file_path == b.file_path && a.file_size_bytes == b.file_size_bytes &&
         a.file_sha256_hex == b.file_sha256_hex && a.own_values == b.own_values &&
         a.port == b.port && a.acknowledged_line == b.acknowledged_line &&
         a.layer == b.layer && a.layers == b.layers && a.layer_z_mm == b.layer_z_mm &&
         a.written_unix_seconds == b.written_unix_seconds && a.end == b.end &&
         a.failure == b.failure;
}

std::string journal_text(const JournalRecord& r) {
  std::string text;
  auto line = [&](const char* key, const std::string& value) {
    text += key;
    text += separator;
    text += value;
    text += '\n';
  };
  text += first_line;
  text += '\n';
  line("version", number_text(static_cast<std::uint64_t>(journal_version)));
  line("file", escaped(r.file_path));
  line("file_size_bytes", number_text(r.file_size_bytes));
  line("file_sha256", escaped(r.file_sha256_hex));
  if (r.own_values) {
    line("own_calibration", escaped(r.own_values->calibration));
    line("own_temperature", escaped(r.own_values->temperature));
    line("own_speed", escaped(r.own_values->speed));
  }
  line("port", escaped(r.port));
  line("acknowledged_line", number_text(r.acknowledged_line));
  line("layer", number_text(r.layer));
  line("layers", number_text(r.layers));
  line("layer_z_mm", number_text(r.layer_z_mm));
  line("written_unix_seconds", number_text(r.written_unix_seconds));
  line("end", end_word(r.end));
  if (r.end == PrintEnd::failed) line("failure", escaped(r.failure));
  text += last_line;
  text += '\n';
  return text;
}

JournalRead read_journal(std::string_view text, JournalRecord& record, std::string& error) {
  std::map<std::string, std::string, std::less<>> values;
  bool seen_version = false, ended = false;
  std::size_t line_number = 0;
  while (!text.empty()) {
    std::size_t feed = text.find('\n');
    // A last line without its line feed was cut in the middle.
    if (feed == std::string_view::npos) break;
    std::string_view line = text.substr(0, feed);
    text.remove_prefix(feed + 1);
    ++line_number;
    auto bad = [&](const std::string& what) {
      error = "line " + number_text(static_cast<std::uint64_t>(line_number)) + ": " + what;
      return JournalRead::malformed;
    };
    if (ended) return bad("text after the end");
    if (line_number == 1) {
      if (line != first_line) return bad("not a print journal");
      continue;
    }
    if (line == last_line) {
      ended = true;
      continue;
    }
    // The first separator ends the key, so a value may itself contain " = ". The 3 added below is
    // the separator's length.
    std::size_t at = line.find(separator);
    if (at == std::string_view::npos || at == 0) return bad("not a \"key = value\" line");
    std::string key(line.substr(0, at));
    std::string value;
    if (!unescaped(line.substr(at + 3), value)) return bad("a bad \\x escape");
    // The version is judged as soon as it is read, so a journal of another version is reported as
    // that, and not as malformed because of keys this one does not know.
    if (!seen_version) {
      std::uint64_t version = 0;
      if (key != "version" || !read_number(value, version)) return bad("no version first");
      if (version != journal_version) {
        error = "version ";
        error += value;
        return JournalRead::unknown_version;
      }
      seen_version = true;
      continue;
    }
    if (!values.emplace(key, value).second) return bad(quoted(key, " twice"));
  }
  // An empty text ends up here too, as does one cut just after a line feed: each of its lines is
  // good, but the end is missing.
  if (!ended) {
    error = "no end line";
    return JournalRead::cut_short;
  }

  JournalRecord r;
  // Erasing the key that was taken is what lets the check for unknown keys at the end see only the
  // leftovers.
  auto take = [&](const char* key, std::string& into) {
    auto found = values.find(key);
    if (found == values.end()) return false;
    into = found->second;
    values.erase(found);
    return true;
  };
  std::string word;
  auto number = [&](const char* key, auto& into) {
    if (take(key, word) && read_number(word, into)) return true;
    error = quoted(key, " missing or not a number");
    return false;
  };
  auto need = [&](const char* key, std::string& into) {
    if (take(key, into)) return true;
    error = quoted(key, " missing");
    return false;
  };
  if (!need("file", r.file_path) || !number("file_size_bytes", r.file_size_bytes) ||
      !need("file_sha256", r.file_sha256_hex) || !need("port", r.port) ||
      !number("acknowledged_line", r.acknowledged_line) || !number("layer", r.layer) ||
      !number("layers", r.layers) || !number("layer_z_mm", r.layer_z_mm) ||
      !number("written_unix_seconds", r.written_unix_seconds))
    return JournalRead::malformed;
  if (!is_hex_digest(r.file_sha256_hex)) {
    error = "\"file_sha256\" is not a digest";
    return JournalRead::malformed;
  }
  // from_chars accepts "nan" and "inf" as doubles, hence the finite check. Layer 0 passes, for a
  // print with none begun yet; layer 487 of 486 does not.
  if (!std::isfinite(r.layer_z_mm) || r.layer > r.layers) {
    error = "layer or Z out of range";
    return JournalRead::malformed;
  }
  if (!take("end", word) || !read_end(word, r.end)) {
    error = "\"end\" missing or unknown";
    return JournalRead::malformed;
  }
  // A "failure" line beside another end is not taken here, so it stays in the map and is refused
  // below as an unknown key.
  if (r.end == PrintEnd::failed && !need("failure", r.failure)) return JournalRead::malformed;
  OwnValues own;
  // Adding the results calls take() for all three keys whatever each returns; && would stop at the
  // first one missing and leave the others in the map. With one of them absent the sum is 2, which
  // is refused.
  int owns = take("own_calibration", own.calibration) + take("own_temperature", own.temperature) +
             take("own_speed", own.speed);
  if (owns != 0 && owns != 3) {
    error = "some of the own file's values only";
    return JournalRead::malformed;
  }
  if (owns == 3) r.own_values = own;
  if (!values.empty()) {
    error = "unknown key " + quoted(values.begin()->first, "");
    return JournalRead::malformed;
  }
  record = std::move(r);
  return JournalRead::whole;
}

std::string journal_file_name(std::string_view port) {
  if (port.starts_with("/dev/")) port.remove_prefix(5);
  std::string name = "print-";
  for (char c : port) {
    auto byte = static_cast<unsigned char>(c);
    // The underscore is not kept because it marks the escapes: tty_USB0 gives tty_5fUSB0 and
    // tty/USB0 gives tty_2fUSB0, so the two stay apart.
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-';
    if (kept) {
      name += c;
      continue;
    }
    name += '_';
    name += hex_digits[byte >> 4];
    name += hex_digits[byte & 15];
  }
  return name + ".journal";
}

}  // namespace journal
