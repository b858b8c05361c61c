/*
 * Feeds scripted key records to the key table and to the field reader, and checks the outcome, the
 * stored text, the echo on the screen and the pauses. A ScriptedConsole hands out one queued batch
 * per read, so a test queues its keys before it starts reading; when the queue runs dry, the read
 * fails and the field reports a stop. enter_field() reads one field on its own, while
 * enter_fields() passes the same TypedAhead from field to field. The last test replaces the
 * scripts with random keys and checks the rules that every accepted value must meet.
 */
#include "front/form/field_entry.h"

#include <charconv>
#include <initializer_list>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripted_console.h"
#include "text/latin1_literal.h"

namespace {

using front::FieldKind;
using front::FieldOutcome;
using front::KeyAction;
using platform::KeyRecord;
using test_support::press;
using test_support::ScriptedConsole;
namespace vk = platform::virtual_key;

// Used for all kinds: the row only places the echo, while the column comes from the kind's prompt.
constexpr int calibration_row = 16;

struct Entry {
  FieldOutcome outcome;
  std::string text;
  bool error_shown;
};

Entry enter_field(FieldKind kind, ScriptedConsole& console,
                  platform::ScreenModel& screen) {
  char text[10];
  // The filler shows that the reader clears the array itself; any x left over would turn up in the
  // text.
  std::memset(text, 'x', sizeof text);
  front::TypedAhead ahead;
  FieldOutcome outcome =
      front::read_number_field(screen, console, calibration_row, text, kind, ahead);
  // The length is bounded in case no final zero was written. A pause stands for the error message,
  // since the reader pauses only after writing it.
  return {outcome, std::string(text, strnlen(text, sizeof text)), !console.pauses.empty()};
}

// Here each character becomes a batch of its own, as with slow typing; paste() is what puts them
// all in one.
Entry enter_field(FieldKind kind, std::string_view keys) {
  ScriptedConsole console;
  console.type(keys);
  platform::ScreenModel screen;
  return enter_field(kind, console, screen);
}

// Temperature and speed share a column because both take digits only. The character counts only
// where the action is store.
struct KeyCase {
  std::uint16_t code;
  KeyAction calibration;
  KeyAction digits_only;
  char character;
};

TEST(KeyTable, EveryKindActsOnTheCodesOfItsTable) {
  const KeyAction none = KeyAction::none, store = KeyAction::store,
                  restart = KeyAction::restart;
  // Sign and point keys split the kinds: calibration stores them, the other two restart. Erase
  // keys restart every kind, and codes just outside the digit ranges catch a bound that is off by
  // one.
  std::vector<KeyCase> cases = {
      {vk::keypad_subtract, store, restart, '-'},
      {vk::minus, store, restart, '-'},
      {vk::keypad_decimal, store, restart, '.'},
      {vk::comma, store, restart, '.'},
      {vk::period, store, restart, '.'},
      {vk::cancel, restart, restart, 0},
      {vk::back, restart, restart, 0},
      {vk::clear, restart, restart, 0},
      {vk::delete_key, restart, restart, 0},
      {vk::oem_reset, restart, restart, 0},
      {vk::oem_clear, restart, restart, 0},
      {vk::letter_a, none, none, 0},
      {vk::letter_a + 25, none, none, 0},
      {vk::space, none, none, 0},
      {vk::escape, none, none, 0},
      {vk::keypad_add, none, none, 0},
      {0x2F, none, none, 0},  // just past the digits
      {0x3A, none, none, 0},
      {0x5F, none, none, 0},  // just before the keypad digits
      {0x6C, none, none, 0},
      {vk::unmapped, none, none, 0},
  };
  for (int d = 0; d < 10; ++d) {
    char digit = static_cast<char>('0' + d);
    cases.push_back({static_cast<std::uint16_t>(vk::digit_0 + d), store, store, digit});
    cases.push_back({static_cast<std::uint16_t>(vk::keypad_0 + d), store, store, digit});
  }
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.code);
    front::KeyEffect calibration = front::key_effect(FieldKind::calibration, c.code);
    EXPECT_EQ(calibration.action, c.calibration);
    if (c.calibration == store) {
      EXPECT_EQ(calibration.character, c.character);
    }
    for (FieldKind kind : {FieldKind::temperature, FieldKind::speed}) {
      front::KeyEffect effect = front::key_effect(kind, c.code);
      EXPECT_EQ(effect.action, c.digits_only);
      if (c.digits_only == store) {
        EXPECT_EQ(effect.character, c.character);
      }
    }
  }
}

TEST(FieldEntry, KeypadAndTopRowStoreTheSameCharacters) {
  struct Case {
    std::vector<std::uint16_t> keys;
    std::string_view text;
  };
  // Comma and period both store a point, so the keypad and the top row can be mixed within one
  // value. The text -.9 shows that no digit is needed before the point.
  const Case cases[] = {
      {{vk::keypad_0 + 1, vk::keypad_decimal, vk::keypad_0 + 5}, "1.5"},
      {{vk::keypad_subtract, vk::comma, vk::keypad_0 + 9}, "-.9"},
      {{vk::minus, vk::keypad_0 + 4, vk::period, vk::digit_0}, "-4.0"},
  };
  for (const Case& c : cases) {
    ScriptedConsole console;
    for (std::uint16_t code : c.keys) console.batches.push_back(press(code));
    console.type("\r");
    platform::ScreenModel screen;
    Entry entry = enter_field(FieldKind::calibration, console, screen);
    EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
    EXPECT_EQ(entry.text, c.text);
  }
}

TEST(FieldEntry, EchoesEachCharacterFromTheColumnAfterTheCursorStart) {
  struct Case {
    FieldKind kind;
    int first_echo_column;
  };
  // The first echo stands two columns after the prompt. The calibration prompt starts at column 4
  // and has 75 characters, so the cursor starts at 4 + 75 + 1 = 80 and the first character goes to
  // 81. Prompts are counted in ISO-8859-1 bytes, so an accented letter takes one column.
  for (Case c : {Case{FieldKind::calibration, 81}, Case{FieldKind::temperature, 87},
                 Case{FieldKind::speed, 79}}) {
    ScriptedConsole console;
    console.type("200\r");
    platform::ScreenModel screen;
    ASSERT_EQ(enter_field(c.kind, console, screen).outcome, FieldOutcome::accepted);
    // Reading from one column early, and one past the end, shows blanks on both sides and so
    // catches a shift either way.
    EXPECT_EQ(screen.text(c.first_echo_column - 1, calibration_row, 5), " 200 ");
    // Nothing here sets an attribute, so the echo must have the one a new screen starts with.
    EXPECT_EQ(screen.cell(c.first_echo_column, calibration_row).attribute, 7);
  }
}

struct ValueCase {
  FieldKind kind;
  std::string_view keys;  // before Enter
  bool accepted;
};

TEST(FieldEntry, ChecksTheValueWhenEnterIsPressed) {
  const FieldKind cal = FieldKind::calibration, temp = FieldKind::temperature,
                  speed = FieldKind::speed;
  // The empty value passes for calibration and fails for temperature, just as 0 would: it lies
  // within -40 to 200 but not within 170 to 270. Calibration also lets through odd forms such as a
  // lone sign or 5-, but not a second point or a sign between digits. The speed 000000600 has nine
  // characters, the most a field can hold.
  const ValueCase cases[] = {
      {cal, "-40", true},      {cal, "200", true},     {cal, "-40.5", false},
      {cal, "200.5", false},   {cal, "", true},        {cal, "-", true},
      {cal, ".", true},        {cal, "1.2.3", false},  {cal, "-1-2", false},
      {cal, "5-", true},       {cal, "-5", true},      {cal, "-40.000", true},
      {cal, "200.00001", false}, {cal, "--1", false},  {cal, "1..", false},
      {temp, "170", true},     {temp, "270", true},    {temp, "169", false},
      {temp, "271", false},    {temp, "", false},      {temp, "0170", true},
      {speed, "80", true},     {speed, "600", true},   {speed, "79", false},
      {speed, "601", false},   {speed, "000000600", true},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys));
    Entry entry = enter_field(c.kind, std::string(c.keys) + "\r");
    if (c.accepted) {
      EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
      EXPECT_EQ(entry.text, c.keys);  // exactly as typed
      EXPECT_FALSE(entry.error_shown);
    } else {
      EXPECT_EQ(entry.outcome, FieldOutcome::restart);
      EXPECT_TRUE(entry.error_shown);
    }
  }
}

TEST(FieldEntry, InvalidValueShowsTheMessageForFourSecondsThenClearsIt) {
  ScriptedConsole console;
  console.type("201\r");
  platform::ScreenModel screen;
  std::string during_pause;
  // The screen has to be captured inside the pause, because the message is partly blanked before
  // the reader returns.
  console.during_pause = [&] { during_pause = screen.text(4, 14, 40); };
  Entry entry = enter_field(FieldKind::calibration, console, screen);

  EXPECT_EQ(entry.outcome, FieldOutcome::restart);
  ASSERT_EQ(console.pauses.size(), 1u);
  EXPECT_EQ(console.pauses[0], std::chrono::milliseconds(4000));
  EXPECT_EQ(during_pause, "Erreur:           nombre entré invalide "_latin1);
  // Thirty spaces go over it; the rest stays until the screen is cleared.
  std::string blanked(30, ' ');
  // The thirty blanked columns are the 7 of the first word, 11 spaces and the 12 of the next two
  // words with the space between them, which leaves the last word standing.
  blanked += " invalide ";
  EXPECT_EQ(screen.text(4, 14, 40), blanked);
}

TEST(FieldEntry, EraseKeysAndMisplacedSignsRestartAtOnceWithoutMessage) {
  struct Case {
    FieldKind kind;
    std::uint16_t code;
  };
  const Case cases[] = {
      {FieldKind::calibration, vk::back},        {FieldKind::calibration, vk::delete_key},
      {FieldKind::speed, vk::back},              {FieldKind::temperature, vk::delete_key},
      {FieldKind::temperature, vk::minus},       {FieldKind::temperature, vk::keypad_subtract},
      {FieldKind::temperature, vk::period},      {FieldKind::speed, vk::comma},
      {FieldKind::speed, vk::keypad_decimal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ScriptedConsole console;
    // Five batches are queued in all: 1, 2, the key under test, 0 and Enter. The key must end the
    // field on the third read, which leaves two.
    console.type("12");
    console.batches.push_back(press(c.code));
    console.type("0\r");
    platform::ScreenModel screen;
    Entry entry = enter_field(c.kind, console, screen);
    EXPECT_EQ(entry.outcome, FieldOutcome::restart);
    EXPECT_FALSE(entry.error_shown);
    EXPECT_EQ(console.batches.size(), 2u);  // nothing read after the key
  }
}

TEST(FieldEntry, TenthCharacterStartsTheFieldOver) {
  ScriptedConsole console;
  console.type("123456789");
  console.type("0");
  platform::ScreenModel screen;
  std::string after_tenth;
  console.before_read = [&] {
    // Two batches left means that only 5 and Enter are still to come, so the tenth character has
    // been handled and its effect can be seen before the 5 is echoed. The twelve columns from 80
    // cover the ten echo columns, 81 to 90, and one more on each side.
    if (console.batches.size() == 2) after_tenth = screen.text(80, calibration_row, 12);
  };
  console.type("5\r");
  Entry entry = enter_field(FieldKind::calibration, console, screen);

  EXPECT_EQ(after_tenth, std::string(12, ' '));
  EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
  EXPECT_EQ(entry.text, "5");
  // The echo starts again at column 81, so the cursor was reset along with the text.
  EXPECT_EQ(screen.text(80, calibration_row, 3), " 5 ");
}

TEST(FieldEntry, EnterAfterNineCharactersChecksThoseNine) {
  // Nine characters fill all but the last place of the array, which stays zero and ends the text.
  Entry entry = enter_field(FieldKind::calibration, "000000012\r");
  EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
  EXPECT_EQ(entry.text, "000000012");
}

TEST(FieldEntry, OtherKeysChangeNothingAlsoAfterTheFieldStartedOver) {
  // Nine digits among letters, a tenth that clears, then "200".
  Entry entry = enter_field(FieldKind::temperature, "2a0z0123456q7x2y0z0\r");
  EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
  EXPECT_EQ(entry.text, "200");
}

TEST(FieldEntry, KeysThatArriveTogetherAllCount) {
  // Typed fast or pasted, several keys come in one read.
  struct Case {
    FieldKind kind;
    std::string_view keys;
    std::string_view text;
  };
  for (Case c : {Case{FieldKind::temperature, "215\r", "215"},
                 Case{FieldKind::calibration, "12.5\r", "12.5"}}) {
    ScriptedConsole console;
    // One batch holds the whole value and its Enter, so a reader that looked only at the first
    // record of a read would lose the rest.
    console.paste(c.keys);
    platform::ScreenModel screen;
    Entry entry = enter_field(c.kind, console, screen);
    EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
    EXPECT_EQ(entry.text, c.text);
  }
}

// Fields of |kinds| read one after the other, as the form reads them; each
// text, and the outcome of the last.
struct Sequence {
  // Holds accepted fields only, so its size tells how far the sequence went.
  std::vector<std::string> texts;
  FieldOutcome last;
};

Sequence enter_fields(std::initializer_list<FieldKind> kinds, ScriptedConsole& console,
                      platform::ScreenModel& screen) {
  Sequence sequence{{}, FieldOutcome::accepted};
  // Shared by all the fields: it carries the records left after one Enter, and a release still
  // due, into the next read.
  front::TypedAhead ahead;
  int row = calibration_row;
  for (FieldKind kind : kinds) {
    char text[10];
    // The array can go in uninitialised because the reader zeroes it first. Rows advance by one
    // for each field, as they do on the form.
    sequence.last = front::read_number_field(screen, console, row++, text, kind, ahead);
    if (sequence.last != FieldOutcome::accepted) break;
    sequence.texts.emplace_back(text);
  }
  return sequence;
}

TEST(FieldEntry, KeysTypedAfterEnterCountForTheNextField) {
  const KeyRecord enter_down{vk::enter, true}, enter_up{vk::enter, false};
  // In the second and third cases the release of Enter comes after the 2 has gone down. Taken for
  // a new Enter, it would check the speed 2, which is below 80, and restart the form; the reader
  // must skip it and go on to 280. In the last case a second press comes where the release was
  // due, so it counts as a new Enter and the second field ends empty, which only calibration
  // accepts.
  const KeyRecord two_down{vk::digit_0 + 2, true}, two_up{vk::digit_0 + 2, false};
  struct Case {
    const char* what;
    std::vector<test_support::KeyBatch> batches;  // after "0" typed in the first field
    FieldKind second;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      // Over a slow link the next key comes in the same read as Enter.
      {"with Enter in one read",
       {{enter_down, enter_up, two_down, two_up}, press(vk::digit_0 + 8), press(vk::digit_0),
        press(vk::enter)},
       FieldKind::speed,
       {"0", "280"}},
      // Typed fast on a console: the next key goes down before Enter is up.
      {"before Enter's release",
       {{enter_down}, {two_down}, {enter_up}, {two_up}, press(vk::digit_0 + 8),
        press(vk::digit_0), press(vk::enter)},
       FieldKind::speed,
       {"0", "280"}},
      {"all in one read",
       {{enter_down, two_down, enter_up, two_up, {vk::digit_0 + 8, true}, {vk::digit_0, true},
         enter_down, enter_up}},
       FieldKind::speed,
       {"0", "280"}},
      // A release that never came: the next press of Enter is one.
      {"Enter's release lost", {{enter_down}, {enter_down}}, FieldKind::calibration, {"0", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedConsole console;
    console.type("0");
    for (const auto& batch : c.batches) console.batches.push_back(batch);
    platform::ScreenModel screen;
    Sequence got = enter_fields({FieldKind::calibration, c.second}, console, screen);
    EXPECT_EQ(got.texts, c.texts);
    EXPECT_EQ(got.last, FieldOutcome::accepted);
    // An empty queue shows that every batch was needed and that no field ended early.
    EXPECT_TRUE(console.batches.empty());
  }
}

TEST(FieldEntry, APastedFormFillsEveryFieldWithItsEcho) {
  ScriptedConsole console;
  console.paste("12.5\r215\r230\r");
  platform::ScreenModel screen;
  Sequence got =
      enter_fields({FieldKind::calibration, FieldKind::temperature, FieldKind::speed}, console,
                   screen);
  EXPECT_EQ(got.texts, (std::vector<std::string>{"12.5", "215", "230"}));
  EXPECT_EQ(console.log, std::vector<std::string>{"read"});  // the one read was enough
  // Each echo must land on its own row and at its own kind's column, although all the keys came
  // before the second field began.
  EXPECT_EQ(screen.text(81, calibration_row, 4), "12.5");
  EXPECT_EQ(screen.text(87, calibration_row + 1, 3), "215");
  EXPECT_EQ(screen.text(79, calibration_row + 2, 3), "230");
}

TEST(FieldEntry, NothingTypedAfterAnInvalidValueIsKept) {
  ScriptedConsole console;
  // The 100 is below the lowest temperature, 170. A refusal returns without handing over the
  // records that follow, so the 230 is dropped.
  console.paste("0\r100\r230\r");
  platform::ScreenModel screen;
  Sequence got = enter_fields({FieldKind::calibration, FieldKind::temperature, FieldKind::speed},
                              console, screen);
  EXPECT_EQ(got.texts, std::vector<std::string>{"0"});
  EXPECT_EQ(got.last, FieldOutcome::restart);
  // A second pause would mean that another value had been checked and refused.
  EXPECT_EQ(console.pauses.size(), 1u);
}

TEST(FieldEntry, EnterKeyUpAloneAlsoChecksTheValue) {
  ScriptedConsole console;
  console.type("99");
  // No release is due, as no press of Enter came before, so this one ends the field by itself.
  // Were it ignored, the 1 would be stored too and the script would run out, giving stopped
  // instead of accepted.
  console.batches.push_back({{vk::enter, false}});
  console.type("1");
  platform::ScreenModel screen;
  Entry entry = enter_field(FieldKind::speed, console, screen);
  EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
  EXPECT_EQ(entry.text, "99");
}

TEST(FieldEntry, KeyUpRecordsStoreNothing) {
  ScriptedConsole console;
  // Only the press of 1 may act: a release of 2 that counted would put a digit in front, and a
  // release of the erase key would restart the form.
  console.batches.push_back({{vk::digit_0 + 2, false}, {vk::back, false},
                             {vk::digit_0 + 1, true}});
  console.type("00\r");
  platform::ScreenModel screen;
  Entry entry = enter_field(FieldKind::speed, console, screen);
  EXPECT_EQ(entry.outcome, FieldOutcome::accepted);
  EXPECT_EQ(entry.text, "100");
}

TEST(FieldEntry, StopDuringTheWaitEndsTheEntry) {
  ScriptedConsole console;
  // With no Enter queued, the third read finds nothing and fails, which the reader reports as
  // stopped.
  console.type("12");
  platform::ScreenModel screen;
  EXPECT_EQ(enter_field(FieldKind::speed, console, screen).outcome, FieldOutcome::stopped);
}

TEST(FieldEntryProperty, RandomKeysNeverBreakTheFieldsRules) {
  // A fixed seed repeats the same sequences on each run, though standard libraries may differ in
  // how their distributions use it.
  std::mt19937 random(20220310);
  // The key table's other codes; digits and Enter are drawn on their own.
  const std::vector<std::uint16_t> table_codes = {
      vk::keypad_subtract, vk::minus,  vk::keypad_decimal, vk::comma,
      vk::period,          vk::cancel, vk::back,           vk::clear,
      vk::delete_key,      vk::oem_reset, vk::oem_clear};
  std::uniform_int_distribution<int> any_code(0, 0xFFFF);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> table_index(0, table_codes.size() - 1);
  std::uniform_int_distribution<int> batch_size(1, 9);
  std::uniform_int_distribution<int> batch_count(1, 30);
  auto random_code = [&]() -> std::uint16_t {
    int choice = percent(random);
    // Out of a hundred draws about 65 are digits, 10 Enter, 10 sign, point or erase keys and 15
    // any code at all. The many digits give values a fair chance of landing in range.
    if (choice < 65) {
      int digit = percent(random) % 10;
      // An odd choice takes the top row and an even one the keypad, so both sets of digits are
      // mixed.
      return static_cast<std::uint16_t>(
          (choice % 2 ? vk::digit_0 : vk::keypad_0) + digit);
    }
    if (choice < 75) return vk::enter;
    if (choice < 85) return table_codes[table_index(random)];
    return static_cast<std::uint16_t>(any_code(random));
  };

  int accepted = 0;
  for (int run = 0; run < 6000; ++run) {
    // The cast relies on the three kinds being numbered 0 to 2, and goes through them in turn.
    const FieldKind kind = static_cast<FieldKind>(run % 3);
    ScriptedConsole console;
    for (int b = batch_count(random); b > 0; --b) {
      test_support::KeyBatch batch;
      for (int r = batch_size(random); r > 0; --r)
        batch.push_back({random_code(), percent(random) < 75});
      console.batches.push_back(batch);
    }
    platform::ScreenModel screen;
    char text[10];
    std::memset(text, 'x', sizeof text);
    front::TypedAhead ahead;
    FieldOutcome outcome = front::read_number_field(screen, console, 17, text, kind, ahead);
    // Only acceptance promises anything about the text; after a restart or a stop it may hold part
    // of a value.
    if (outcome != FieldOutcome::accepted) continue;
    ++accepted;
    std::size_t length = strnlen(text, sizeof text);
    ASSERT_LE(length, 9u);
    // Everything after the text must be zero, also when a tenth character emptied the field along
    // the way and a shorter value followed.
    for (std::size_t i = length; i < sizeof text; ++i) ASSERT_EQ(text[i], 0);
    std::string_view value(text, length);
    // The form's rules; the command line's are stricter on the form of a
    // number.
    for (char c : value) ASSERT_TRUE(front::field_accepts_character(kind, c)) << value;
    ASSERT_TRUE(front::field_value_valid(kind, value)) << value;
    front::FieldRange range = front::field_range(kind);
    // The range once more, independently of the rules' own conversion.
    double number = 0;
    if (std::from_chars(value.data(), value.data() + value.size(), number).ec != std::errc())
      number = 0;
    ASSERT_GE(number, range.low) << value;
    ASSERT_LE(number, range.high) << value;
  }
  EXPECT_GT(accepted, 100);  // the sequences do reach acceptance
}

}  // namespace
