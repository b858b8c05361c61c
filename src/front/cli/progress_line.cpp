#include "front/cli/progress_line.h"

#include <string>
#include <vector>

#include "platform/display_text.h"
#include "text/grouped_count.h"
#include "text/latin1_literal.h"
#include "toolpath/generator.h"

namespace front {

namespace {

struct Character {
  std::size_t start;
  std::size_t length;
  int columns;
};

bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

int columns_of(char32_t c) {
  if (in(c, 0x0300, 0x036F) || in(c, 0x1AB0, 0x1AFF) || in(c, 0x1DC0, 0x1DFF) ||
      in(c, 0x200B, 0x200F) || in(c, 0x20D0, 0x20FF) || in(c, 0xFE00, 0xFE0F) ||
      in(c, 0xFE20, 0xFE2F))
    return 0;
  if (in(c, 0x1100, 0x115F) || in(c, 0x2E80, 0x303E) || in(c, 0x3041, 0x33FF) ||
      in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xA000, 0xA4CF) ||
      in(c, 0xAC00, 0xD7A3) || in(c, 0xF900, 0xFAFF) || in(c, 0xFE30, 0xFE4F) ||
      in(c, 0xFF00, 0xFF60) || in(c, 0xFFE0, 0xFFE6) || in(c, 0x1F300, 0x1F64F) ||
      in(c, 0x1F900, 0x1F9FF) || in(c, 0x20000, 0x3FFFD))
    return 2;
  return 1;
}

// A byte outside a valid sequence, or of a control character, shows as
// "\xHH".
constexpr int escaped_columns = 4;

// Splits |utf8| into characters; a byte outside a valid sequence is one.
std::vector<Character> characters_of(std::string_view utf8) {
  std::vector<Character> out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t length = platform::utf8_sequence(utf8.substr(i), c);
    if (length == 0) {
      out.push_back({i, 1, escaped_columns});
      ++i;
      continue;
    }
    const bool control = c < 0x20 || in(c, 0x7F, 0x9F);
    out.push_back({i, length, control ? escaped_columns * static_cast<int>(length) : columns_of(c)});
    i += length;
  }
  return out;
}

constexpr std::string_view ellipsis = "...";
constexpr std::string_view label = "Écriture"_latin1;  // one column a byte

// "P % (N / T lignes)".
std::string amount(unsigned percent, std::uint64_t line_count) {
  return std::to_string(percent) + " % (" + text::grouped_count(line_count) + " / " +
         text::grouped_count(toolpath::program_line_count) + " lignes)";
}

int padding(std::size_t used, int width) {
  return static_cast<int>(used) < width ? width - static_cast<int>(used) : 0;
}

}  // namespace

int display_columns(std::string_view utf8) {
  int columns = 0;
  for (const Character& c : characters_of(utf8)) columns += c.columns;
  return columns;
}

std::string shorten_in_the_middle(std::string_view utf8, int columns) {
  std::vector<Character> chars = characters_of(utf8);
  int total = 0;
  for (const Character& c : chars) total += c.columns;
  if (total <= columns) return std::string(utf8);
  const int room = columns - static_cast<int>(ellipsis.size());
  if (room < 2) return {};
  // The end of a name tells files apart more often than its start.
  int head_room = room / 2, tail_room = room - head_room;
  std::size_t head = 0;  // characters kept at the start
  for (int used = 0; head < chars.size(); ++head) {
    if (used + chars[head].columns > head_room) break;
    used += chars[head].columns;
  }
  std::size_t tail = chars.size();  // first character kept at the end
  for (int used = 0; tail > head; --tail) {
    if (used + chars[tail - 1].columns > tail_room) break;
    used += chars[tail - 1].columns;
  }
  // A combining mark stays with the character it belongs to.
  while (tail < chars.size() && chars[tail].columns == 0) ++tail;
  std::string out(utf8.substr(0, head < chars.size() ? chars[head].start : utf8.size()));
  out += ellipsis;
  if (tail < chars.size()) out += utf8.substr(chars[tail].start);
  return out;
}

ProgressLine progress_line(std::string_view name, std::uint64_t line_count, int columns) {
  const int width = columns - 1;
  const unsigned percent = static_cast<unsigned>(line_count * 100 / toolpath::program_line_count);
  const std::string now = amount(percent, line_count);
  // Room is reckoned for the widest numbers, so that the name keeps its
  // length through the run.
  const int widest = static_cast<int>(amount(100, toolpath::program_line_count).size());
  const int label_columns = static_cast<int>(label.size());

  // "Écriture de NAME: " around the name.
  const int around_name = label_columns + 4 + 2;
  const int name_room = width - around_name - widest;
  if (name_room >= static_cast<int>(ellipsis.size()) + 2) {
    ProgressLine line{std::string(label) + " de ", shorten_in_the_middle(name, name_room),
                      ": " + now};
    std::size_t used = static_cast<std::size_t>(around_name + display_columns(line.name)) +
                       now.size();
    line.after.append(static_cast<std::size_t>(padding(used, width)), ' ');
    return line;
  }
  std::string text;
  if (width >= label_columns + 2 + widest)
    text = std::string(label) + ": " + now;
  else if (width >= static_cast<int>(std::string_view("100 %").size()))
    text = std::to_string(percent) + " %";
  text.append(static_cast<std::size_t>(text.empty() ? 0 : padding(text.size(), width)), ' ');
  return {text, {}, {}};
}

}  // namespace front
