#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "front/jobs/field_rules.h"
#include "platform/console/console.h"
#include "platform/console/screen_model.h"

namespace front {

enum class FieldOutcome {
  accepted,  // the field holds the typed text, zero-terminated
  restart,   // the whole form starts over
  stopped,   // a stop request or the loss of the terminal
};

// What a key-down record does to a field.
enum class KeyAction { none, store, restart };
struct KeyEffect {
  KeyAction action = KeyAction::none;
  char character = 0;  // for store
};
KeyEffect key_effect(FieldKind kind, std::uint16_t virtual_key);

// The cursor column from which a field's characters are echoed: its first
// character stands one column to the right of it, two after its prompt.
int field_cursor_start_column(FieldKind kind);

constexpr std::chrono::milliseconds error_message_time{4000};

// What was typed after a field's Enter, for the next field: keys typed fast,
// or pasted, count there, in order.
struct TypedAhead {
  std::vector<platform::KeyRecord> records;
  // The Enter that ended the field was a press whose release has not come
  // yet; when it comes it is taken up, not taken for another Enter.
  bool enter_release_due = false;
};

// Reads one value into |text| on |row|, echoing it on |screen|: Enter checks
// it; an invalid value shows the error message for error_message_time. The
// records of |ahead| come first; on acceptance it holds what followed Enter.
FieldOutcome read_number_field(platform::ScreenModel& screen,
                               platform::Console& console, int row,
                               char (&text)[10], FieldKind kind, TypedAhead& ahead);

}  // namespace front
