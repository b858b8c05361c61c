/*
 * Runs the whole form through front::run_screen_cycle with a scripted console in place of a
 * keyboard, then checks the screen model, the entered values and the log of console calls. Each
 * test queues its keys before the cycle starts, and hooks on the console copy the screen at
 * moments that later drawing would overwrite. The screen model belongs to the test, so its cells
 * can still be read once the cycle has returned. Positions are written as plain numbers, so a
 * change of layout has to be made here as well.
 */
#include "front/form/form.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front/form/field_entry.h"
#include "front/form/frame.h"
#include "scripted_console.h"
#include "text/latin1_literal.h"

namespace {

using platform::ScreenModel;
using test_support::ScriptedConsole;

// Copies the cells row by row, bytes and attributes together, so two moments of the same screen
// can be compared with ==.
std::vector<platform::ScreenCell> snapshot(const ScreenModel& screen) {
  std::vector<platform::ScreenCell> cells;
  for (int row = 0; row < screen.rows(); ++row)
    for (int column = 0; column < screen.columns(); ++column)
      cells.push_back(screen.cell(column, row));
  return cells;
}

// The explicit count pins the length in bytes: "visière" takes 7 in Latin-1 but would take 8 in
// UTF-8, which would shift what follows it. The blank cell required on either side catches a text
// that runs on or starts early, so the text must not touch the first or last column.
void expect_text(const ScreenModel& screen, int column, int row, std::string_view bytes,
                 std::size_t count, std::uint16_t attribute) {
  SCOPED_TRACE(testing::Message() << "(" << column << "," << row << ")");
  EXPECT_EQ(bytes.size(), count);
  EXPECT_EQ(screen.text(column, row, static_cast<int>(bytes.size())), bytes);
  EXPECT_EQ(screen.cell(column - 1, row).byte, ' ');
  EXPECT_EQ(screen.cell(column + static_cast<int>(bytes.size()), row).byte, ' ');
  for (int c = column; c < column + static_cast<int>(bytes.size()); ++c)
    EXPECT_EQ(screen.cell(c, row).attribute, attribute);
}

TEST(Form, DrawsItsTextsAtTheirPositions) {
  ScreenModel screen;
  ScriptedConsole console;
  ScreenModel at_first_key;
  console.before_read = [&] {
    // Two log entries are the opening discard and one read, so the copy is taken while the
    // calibration field is still waiting for its value.
    if (console.log.size() == 2) at_first_key = screen;
  };
  toolpath::EnteredValues values;
  console.type("0\r200\r230\r");
  ASSERT_EQ(front::run_screen_cycle(screen, console, values), front::FormOutcome::entered);

  expect_text(at_first_key, 35, 4, "Halvorimbastic - Impression 3d magis rodeza", 43, 6);
  expect_text(at_first_key, 4, 11, "Objet 3d:         visière"_latin1, 25, 7);
  expect_text(at_first_key, 4, 12, "Version:          1.0.7 - 10/03/2022", 36, 7);
  expect_text(at_first_key, 4, 13, "Ecriture gcode:   ", 18, 7);
  expect_text(at_first_key, 4, 14, "Progression:      |", 19, 7);
  expect_text(at_first_key, 4, 16,
              "Entrez valeur calibrage plateau (valeur comprise entre -40.000 et 200.000):",
              75, 7);
  // The later prompts wait for the values before them.
  EXPECT_EQ(at_first_key.text(0, 17, 120), std::string(120, ' '));
  // The full 120 columns can be compared with blanks although the frame crosses them, because the
  // frame's cells hold spaces and differ by attribute alone.
  EXPECT_EQ(at_first_key.text(0, 18, 120), std::string(120, ' '));

  expect_text(screen, 4, 17,
              "Entrez valeur température chauffe (dépend du filament comprise entre 170 et 270):"_latin1,
              81, 7);
  expect_text(screen, 4, 18,
              "Entrez valeur vitesse d'impression (230 fortement conseillé maximum 600):"_latin1,
              73, 7);
  // Two blank columns after each prompt's colon, then the value.
  EXPECT_EQ(screen.text(78, 16, 5), ":  0 ");
  // The prompt's 81 bytes from column 4 put its colon in column 84, so the value starts in 87. The
  // blank after it shows that nothing trails the last digit.
  EXPECT_EQ(screen.text(84, 17, 7), ":  200 ");
  EXPECT_EQ(screen.text(76, 18, 7), ":  230 ");
  // draw_frame leaves the left edge's grid attribute in force, so 7 here means the form went back
  // to plain text after drawing its frame.
  EXPECT_EQ(screen.attribute(), 7);
  EXPECT_STREQ(values.calibration, "0");
  EXPECT_STREQ(values.temperature, "200");
  EXPECT_STREQ(values.speed, "230");
}

TEST(Form, EachPromptEndsTwoColumnsBeforeItsField) {
  const front::FormText* prompts[] = {&front::calibration_prompt, &front::temperature_prompt,
                                      &front::speed_prompt};
  const front::FieldKind kinds[] = {front::FieldKind::calibration,
                                    front::FieldKind::temperature, front::FieldKind::speed};
  // For the calibration, 4 + 75 + 1 gives 80: the colon is in column 78 and the field's start
  // column is the second blank after it, one before the first character of the value. Rewording a
  // prompt without moving its field breaks this sum.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(prompts[i]->column + static_cast<int>(prompts[i]->bytes.size()) + 1,
              front::field_cursor_start_column(kinds[i]));
}

TEST(Form, NoTextFallsOnTheFrame) {
  ScreenModel screen;
  ScriptedConsole console;
  toolpath::EnteredValues values;
  console.type("-0000.001\r000000200\r000000600\r");  // the longest values
  ASSERT_EQ(front::run_screen_cycle(screen, console, values), front::FormOutcome::entered);
  ScreenModel frame_only;
  // A second screen with nothing but the frame tells which cells belong to it: those whose
  // attribute is not the plain 7. Each of them must come through the filled form with byte and
  // attribute unchanged.
  front::draw_frame(frame_only, front::frame_top_row);
  for (int row = 0; row < screen.rows(); ++row)
    for (int column = 0; column < screen.columns(); ++column)
      if (frame_only.cell(column, row).attribute != 7) {
        EXPECT_EQ(screen.cell(column, row), frame_only.cell(column, row)) << column << "," << row;
      }
}

// Three cycles in one call: Backspace ends the first, a temperature of 280 (above 270) the second,
// and the third is completed. The values returned must come from the third alone.
TEST(Form, RestartAsksForAllThreeValuesOnAFreshScreen) {
  ScreenModel screen;
  ScriptedConsole console;
  std::vector<std::vector<platform::ScreenCell>> at_calibration;
  console.before_read = [&] {
    // A read with the calibration field still empty opens each cycle.
    if (screen.text(81, 16, 10) == std::string(10, ' ') &&
        screen.text(4, 17, 10) == std::string(10, ' '))
      at_calibration.push_back(snapshot(screen));
  };
  toolpath::EnteredValues values;
  console.type("5\r19\b");      // Backspace in the temperature field
  console.type("7\r280\r");     // temperature out of range: message, restart
  console.type("-3\r250\r90\r");
  ASSERT_EQ(front::run_screen_cycle(screen, console, values), front::FormOutcome::entered);

  // One snapshot for the start and one for each of the two restarts. The hook's condition fails as
  // soon as a calibration character is shown or the temperature prompt is drawn, so a cycle adds
  // one snapshot.
  ASSERT_EQ(at_calibration.size(), 3u);
  EXPECT_EQ(at_calibration[1], at_calibration[0]);  // frame and texts drawn again, identical
  EXPECT_EQ(at_calibration[2], at_calibration[0]);
  // The pause belongs to the error message for 280; going back with Backspace restarts without
  // one.
  EXPECT_EQ(console.pauses.size(), 1u);
  EXPECT_STREQ(values.calibration, "-3");
  EXPECT_STREQ(values.temperature, "250");
  EXPECT_STREQ(values.speed, "90");
  // The error message is written on this same row, so the label's return shows that the restart
  // redrew it.
  EXPECT_EQ(screen.text(4, 14, 19), "Progression:      |");
}

TEST(Form, DropsWaitingKeysOnlyWhenItStarts) {
  ScreenModel screen;
  ScriptedConsole console;
  toolpath::EnteredValues values;
  console.type("0\r200\r230\r");
  ASSERT_EQ(front::run_screen_cycle(screen, console, values), front::FormOutcome::entered);
  // One read per key; nothing typed between the fields is thrown away.
  std::vector<std::string> expected = {"discard"};
  // "0", "200" and "230" with an Enter after each make 2 + 4 + 4 = 10 keys. A second "discard"
  // between the fields would lose what a fast typist had already entered.
  expected.insert(expected.end(), 10, "read");
  EXPECT_EQ(console.log, expected);
}

// Here a single read can return several keys, so one batch may span fields. What is left of a
// batch must go on to the next field, but must be dropped when the form restarts.
TEST(Form, KeysTypedAheadFillTheNextFieldsButNotARestartedForm) {
  struct Case {
    const char* what;
    std::vector<std::string_view> pasted;  // each one read
    const char* calibration;
    const char* temperature;
    const char* speed;
    // One for the start of the cycle plus one for each restart.
    std::size_t discards;
  };
  // In "after Backspace", the "7\r" behind the Backspace shares its batch and must vanish: if it
  // were kept, the calibration would be 7 instead of 1. In the last case the "5" after the
  // rejected 100 plays the same part, and would give 51.
  const Case cases[] = {
      {"one paste", {"12.5\r215\r230\r"}, "12.5", "215", "230", 1},
      {"Enter and the next key in one read", {"0", "\r2", "00", "\r2", "80\r"}, "0", "200", "280", 1},
      // What follows a restart key or an invalid value is not for the new form.
      {"after Backspace", {"5\r19\b7\r", "1\r200\r230\r"}, "1", "200", "230", 2},
      {"after an invalid value", {"0\r100\r5", "1\r200\r230\r"}, "1", "200", "230", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenModel screen;
    ScriptedConsole console;
    // The batches are queued before the cycle's first discard and are still read after it, so what
    // a restart drops here is the rest of the batch already read.
    for (std::string_view keys : c.pasted) console.paste(keys);
    toolpath::EnteredValues values;
    ASSERT_EQ(front::run_screen_cycle(screen, console, values), front::FormOutcome::entered);
    EXPECT_STREQ(values.calibration, c.calibration);
    EXPECT_STREQ(values.temperature, c.temperature);
    EXPECT_STREQ(values.speed, c.speed);
    EXPECT_EQ(std::count(console.log.begin(), console.log.end(), "discard"),
              static_cast<std::ptrdiff_t>(c.discards));
    // An empty queue shows that the form took its values from the whole script and did not finish
    // early on the first batch.
    EXPECT_TRUE(console.batches.empty());
  }
}

// Keys typed while the window was too small are lost: the form shows the
// error and starts over, instead of taking "12" where "123" was typed.
TEST(Form, KeysLostToASmallWindowRestartTheFormWithTheMessage) {
  ScreenModel screen;
  ScriptedConsole console;
  toolpath::EnteredValues values;
  std::string during_pause;
  // The text has to be taken during the pause, since the restart draws the progress label over it
  // again.
  console.during_pause = [&] { during_pause = screen.text(4, 14, 40); };
  console.type("12");
  // Queued between "12" and "5", as if the loss had happened in the middle of the calibration
  // value.
  console.batches.push_back(test_support::press(platform::virtual_key::keys_lost));
  console.type("5\r200\r230\r");
  ASSERT_EQ(front::run_screen_cycle(screen, console, values), front::FormOutcome::entered);
  EXPECT_EQ(during_pause, "Erreur:           nombre entré invalide "_latin1);
  EXPECT_EQ(console.pauses.size(), 1u);
  // The second discard comes with the restart, so the "12" typed before the loss does not end up
  // in front of the "5".
  EXPECT_EQ(std::count(console.log.begin(), console.log.end(), "discard"), 2);
  EXPECT_STREQ(values.calibration, "5");
  EXPECT_STREQ(values.temperature, "200");
  EXPECT_STREQ(values.speed, "230");
}

TEST(Form, StopEndsTheCycle) {
  ScreenModel screen;
  ScriptedConsole console;
  toolpath::EnteredValues values;
  // The script runs out inside the temperature field. The cycle must then report stopped rather
  // than wait for more keys or return half-filled values as entered.
  console.type("0\r2");
  EXPECT_EQ(front::run_screen_cycle(screen, console, values), front::FormOutcome::stopped);
}

}  // namespace
