/*
 * Holds the rules for what the entry fields take, from single characters up to whole texts. The
 * value check reads only the leading number and so lets loose texts through; the whole-text check
 * puts length, character and form checks before it.
 */
#include "front/jobs/field_rules.h"

#include "toolpath/text_number.h"

namespace front {

bool field_accepts_character(FieldKind kind, char c) {
  if (c >= '0' && c <= '9') return true;
  return kind == FieldKind::calibration && (c == '-' || c == '.');
}

FieldRange field_range(FieldKind kind) {
  switch (kind) {
    case FieldKind::calibration: return {-40, 200};
    case FieldKind::temperature: return {170, 270};
    case FieldKind::speed: return {80, 600};
  }
  return {0, 0};
}

bool field_value_valid(FieldKind kind, std::string_view text) {
  // Only a text that starts with "-" is searched for another: "-1-2" fails here, while "1-2" goes
  // on and is read as 1.
  if (!text.empty() && text.front() == '-' &&
      text.find('-', 1) != std::string_view::npos)
    return false;
  auto point = text.find('.');
  if (point != std::string_view::npos &&
      text.find('.', point + 1) != std::string_view::npos)
    return false;
  // Compared as a decimal, both bounds included: 200.5 is over 200 and fails. An empty text reads
  // as 0, which fits calibration but not temperature or speed.
  double value = toolpath::leading_decimal(text);
  FieldRange range = field_range(kind);
  return value >= range.low && value <= range.high;
}

bool number_text_well_formed(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  bool digit_seen = false, point_seen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit_seen = true;
    } else if (c == '.' && !point_seen) {
      point_seen = true;
    } else {
      return false;
    }
  }
  // Refuses "", "-" and "-.", which get through the loop without a digit.
  return digit_seen;
}

bool field_text_acceptable(FieldKind kind, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(max_field_characters)) return false;
  for (char c : text)
    if (!field_accepts_character(kind, c)) return false;
  return number_text_well_formed(text) && field_value_valid(kind, text);
}

char (&field_of(toolpath::EnteredValues& values, FieldKind kind))[10] {
  switch (kind) {
    case FieldKind::calibration: return values.calibration;
    case FieldKind::temperature: return values.temperature;
    case FieldKind::speed: return values.speed;
  }
  return values.speed;
}

}  // namespace front
