/*
 * Builds the JSON object by appending members in a fixed order. Numbers go through plain_decimal
 * and whole_number, so no locale can put a comma in them, and the file name through
 * text::json_file_member, the one value here that needs escaping.
 */
#include "summary/summary_json.h"

#include "summary/summary_text.h"
#include "text/json_text.h"

namespace summary {

namespace {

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
  std::string out = "{";
  // json_file_member returns key and value, and the file_hex member too when there is one, so the
  // next comma fits every case.
  out += file ? text::json_file_member("file", *file) : "\"file\":null";
  out += ",\"lines\":";
  out += whole_number(figures.lines);
  out += ",\"bytes\":";
  out += whole_number(figures.bytes);
  out += ",\"estimated_seconds\":";
  // No decimals: 42095.96 comes out as 42096.
  out += plain_decimal(figures.seconds, 0);
  out += ",\"filament_mm\":";
  out += plain_decimal(figures.filament_mm, 3);
  out += ",\"filament_mm3\":";
  out += plain_decimal(figures.filament_mm3, 1);
  out += ",\"filament_g\":";
  out += plain_decimal(figures.filament_g, 2);
  out += ",\"extruding_box_mm\":";
  // Without extrusion there is no box to tell, and null keeps the member present.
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
