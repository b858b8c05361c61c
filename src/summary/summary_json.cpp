#include "summary/summary_json.h"

#include "summary/summary_text.h"

namespace summary {

namespace {

// Length of the valid UTF-8 sequence at |p|, or 0.
std::size_t utf8_length(std::string_view text, std::size_t p) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(p);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
                       : lead >= 0xE0             ? 3
                       : lead >= 0xC2 && lead < 0xE0 ? 2
                                                      : 0;
  if (length == 0 || p + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(p + i) & 0xC0) != 0x80) return 0;
  unsigned second = byte(p + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
    return 0;  // overlong, a surrogate, or beyond U+10FFFF
  return length;
}

// JSON text is UTF-8; a name is whatever bytes the system took. A byte that
// is not part of valid UTF-8 is given as the ISO-8859-1 character it would
// be, so the object always parses.
void add_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t p = 0; p < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[p]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else if (c >= 0x80) {
      std::size_t length = utf8_length(text, p);
      if (length > 0) {
        out.append(text.substr(p, length));
        p += length;
        continue;
      }
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
    ++p;
  }
  out += '"';
}

void add_point(std::string& out, const Point& point) {
  out += "{\"x\":";
  out += plain_decimal(point[0], 3);
  out += ",\"y\":";
  out += plain_decimal(point[1], 3);
  out += ",\"z\":";
  out += plain_decimal(point[2], 3);
  out += '}';
}

}  // namespace

std::string summary_json(const PrintFigures& figures, std::optional<std::string_view> file) {
  std::string out = "{\"file\":";
  if (file) add_string(out, *file);
  else out += "null";
  out += ",\"lines\":";
  out += whole_number(figures.lines);
  out += ",\"bytes\":";
  out += whole_number(figures.bytes);
  out += ",\"estimated_seconds\":";
  out += plain_decimal(figures.seconds, 0);
  out += ",\"filament_mm\":";
  out += plain_decimal(figures.filament_mm, 3);
  out += ",\"filament_mm3\":";
  out += plain_decimal(figures.filament_mm3, 1);
  out += ",\"filament_g\":";
  out += plain_decimal(figures.filament_g, 2);
  out += ",\"extruding_box_mm\":";
  if (figures.extrudes) {
    out += "{\"min\":";
    add_point(out, figures.box_min);
    out += ",\"max\":";
    add_point(out, figures.box_max);
    out += '}';
  } else {
    out += "null";
  }
  out += ",\"object_height_mm\":";
  out += plain_decimal(figures.object_height, 3);
  out += ",\"final_height_mm\":";
  out += plain_decimal(figures.top_z, 3);
  out += ",\"layers\":";
  out += whole_number(figures.layers);
  out += '}';
  return out;
}

}  // namespace summary
