#include "front/form/field_entry.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "front/form/form_layout.h"

namespace front {

namespace {

namespace vk = platform::virtual_key;

constexpr int field_width = 10;

// The character a key stands for, whatever the field; 0 for none.
char key_character(std::uint16_t code) {
  if (code >= vk::digit_0 && code <= vk::digit_0 + 9)
    return static_cast<char>('0' + (code - vk::digit_0));
  if (code >= vk::keypad_0 && code <= vk::keypad_0 + 9)
    return static_cast<char>('0' + (code - vk::keypad_0));
  switch (code) {
    case vk::keypad_subtract:
    case vk::minus:
      return '-';
    case vk::keypad_decimal:
    case vk::comma:
    case vk::period:
      return '.';
  }
  return 0;
}

bool is_erase_key(std::uint16_t code) {
  switch (code) {
    case vk::cancel:
    case vk::back:
    case vk::clear:
    case vk::delete_key:
    case vk::oem_reset:
    case vk::oem_clear:
      return true;
  }
  return false;
}

void write_at(platform::ScreenModel& screen, int column, int row,
              std::string_view bytes) {
  screen.set_cursor(column, row);
  screen.write(bytes);
}

}  // namespace

KeyEffect key_effect(FieldKind kind, std::uint16_t virtual_key) {
  if (is_erase_key(virtual_key)) return {KeyAction::restart, 0};
  char c = key_character(virtual_key);
  if (c == 0) return {};
  // A sign or point where only digits belong starts the form over.
  if (!field_accepts_character(kind, c)) return {KeyAction::restart, 0};
  return {KeyAction::store, c};
}

int field_cursor_start_column(FieldKind kind) {
  const FormText& prompt = field_prompt(kind);
  return prompt.column + static_cast<int>(prompt.bytes.size()) + 1;
}

namespace {

// A field being typed: its text so far and where its echo stands.
struct FieldInput {
  platform::ScreenModel& screen;
  int row;
  FieldKind kind;
  char (&text)[10];
  int start_column;
  int count = 0;
  int cursor_column = start_column;
};

enum class KeyStep { next, entered, restart, keys_lost };

// What one key record of a batch does to the field.
KeyStep take_key(FieldInput& field, const platform::KeyRecord& record) {
  if (record.virtual_key == vk::keys_lost)
    return record.key_down ? KeyStep::keys_lost : KeyStep::next;
  if (record.virtual_key == vk::enter) return KeyStep::entered;
  if (!record.key_down) return KeyStep::next;
  KeyEffect effect = key_effect(field.kind, record.virtual_key);
  if (effect.action == KeyAction::restart) return KeyStep::restart;
  if (effect.action == KeyAction::store) {
    field.text[field.count] = effect.character;
    ++field.cursor_column;
    write_at(field.screen, field.cursor_column, field.row,
             std::string_view(&effect.character, 1));
    ++field.count;
  }
  // A tenth character empties the field and its echo, and typing goes on.
  if (field.count == field_width) {
    std::memset(field.text, 0, sizeof field.text);
    write_at(field.screen, field.start_column + 1, field.row,
             std::string_view("          ", 10));
    field.cursor_column = field.start_column;
    field.count = 0;
  }
  return KeyStep::next;
}

// Shows the error message for its time, then has the form start over.
FieldOutcome refuse_value(platform::ScreenModel& screen, platform::Console& console) {
  write_at(screen, error_message.column, error_message.row, error_message.bytes);
  if (!console.pause_for(error_message_time)) return FieldOutcome::stopped;
  write_at(screen, error_message_blank.column, error_message_blank.row,
           error_message_blank.bytes);
  return FieldOutcome::restart;
}

}  // namespace

FieldOutcome read_number_field(platform::ScreenModel& screen,
                               platform::Console& console, int row,
                               char (&text)[10], FieldKind kind, TypedAhead& ahead) {
  std::memset(text, 0, sizeof text);
  FieldInput field{screen, row, kind, text, field_cursor_start_column(kind)};

  std::vector<platform::KeyRecord> records = std::move(ahead.records);
  ahead.records.clear();
  bool enter_release_due = ahead.enter_release_due;
  ahead.enter_release_due = false;
  std::size_t next = 0;  // the first record of |records| not yet examined
  // Every record counts: keys typed fast or pasted arrive together, and
  // skipping any would change the number typed.
  for (bool entered = false; !entered;) {
    if (next == records.size()) {
      if (!console.read_records(records)) return FieldOutcome::stopped;
      next = 0;
    }
    while (next < records.size() && !entered) {
      const platform::KeyRecord& record = records[next++];
      if (enter_release_due && record.virtual_key == vk::enter) {
        // A press instead means the release was lost: this Enter is new.
        enter_release_due = false;
        if (!record.key_down) continue;
      }
      KeyStep step = take_key(field, record);
      if (step == KeyStep::restart) return FieldOutcome::restart;
      // Keys typed unseen were lost: what the fields hold is not what was
      // typed.
      if (step == KeyStep::keys_lost) return refuse_value(screen, console);
      entered = step == KeyStep::entered;
    }
  }

  if (!field_value_valid(kind, std::string_view(text, std::strlen(text))))
    return refuse_value(screen, console);

  // The next field takes up the release of this Enter, wherever it comes,
  // and goes on with what was typed after it.
  ahead.enter_release_due = records[next - 1].key_down;
  ahead.records.assign(records.begin() + static_cast<std::ptrdiff_t>(next), records.end());
  return FieldOutcome::accepted;
}

}  // namespace front
