#pragma once

#include <string_view>

#include "toolpath/entered_values.h"

namespace front {

// The three entry fields, numbered as the form asks for them.
enum class FieldKind { calibration = 0, temperature = 1, speed = 2 };

// At most this many characters stand in a field when Enter is pressed.
constexpr int max_field_characters = 9;

// Whether the field stores |c|: digits everywhere, "-" and "." in the
// calibration field only.
bool field_accepts_character(FieldKind kind, char c);

// The value check applied after Enter: a second "-" after a leading one, a
// second ".", or a value outside the field's range makes the text invalid.
bool field_value_valid(FieldKind kind, std::string_view text);

// A number as a script writes one: an optional leading "-", then digits
// with at most one point among them, at least one digit. The form reads
// the leading number of what was typed ("5-" is 5, "" is 0); a script
// passes such a text only by mistake (an empty variable), so the command
// line takes well-formed numbers only.
bool number_text_well_formed(std::string_view text);

// The whole check for a text given at once (the command line): only stored
// characters, at most nine of them, well formed, and a valid value.
bool field_text_acceptable(FieldKind kind, std::string_view text);

// Where the field's text is kept among the entered values.
char (&field_of(toolpath::EnteredValues& values, FieldKind kind))[10];

struct FieldRange {
  int low;
  int high;
};
FieldRange field_range(FieldKind kind);

}  // namespace front
