/*
 * Drives FormView with the calls a generation makes and reads the result from the screen model,
 * with a scripted console counting the repaints. The helpers rebuild what the view is handed: a
 * fixed-width echo buffer, and the bar steps that progress_step and format_percentage produce over
 * a whole program. The tests then check the final rows cell by cell, including that the frame and
 * the neighbouring rows stay as they were.
 */
#include "front/form/form_view.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front/form/form.h"
#include "front/jobs/progress.h"
#include "scripted_console.h"
#include "text/latin1_literal.h"
#include "toolpath/generator.h"

namespace {

using platform::ScreenModel;
using test_support::ScriptedConsole;

// The 47-byte echo buffer of |line| as the receive side hands it over.
std::string echo_buffer(std::string_view line) {
  std::string buffer(47, ' ');
  std::memcpy(buffer.data(), line.data(), line.size());
  // The last byte of the line is its newline, replaced by a blank so that it never reaches a cell:
  // "G28\n" becomes "G28" and 44 blanks. The line must hold at least one byte and at most 47.
  buffer[line.size() - 1] = ' ';
  return buffer;
}

struct Step {
  std::uint64_t line;
  int column;
  std::string text;
};

// A whole stream's progress through the view, driven the way the receive
// side drives it; each step as the screen shows it afterwards.
std::vector<Step> run_whole_progress(ScreenModel& screen, front::FormView& view) {
  std::vector<Step> steps;
  front::ProgressState progress;
  for (std::uint64_t line = 1; line <= toolpath::program_line_count; ++line) {
    // Most lines don't move the bar; a step is recorded for those that do.
    if (!front::progress_step(progress, line)) continue;
    char text[8];
    int length = front::format_percentage(progress, text);
    // bar_cells already counts the new cell, while the view takes a zero-based index, hence the
    // minus one.
    view.on_progress(progress.bar_cells - 1, text, length);
    steps.push_back({line, front::progress_bar_first_column + progress.bar_cells - 1,
                     screen.text(106, 14, 7)});
  }
  // Without the minus one, this lands on the cell just after the last one filled.
  view.on_end_marker(progress.bar_cells);
  return steps;
}

TEST(FormView, DrawsTheBarAndPercentageOfAWholeRun) {
  ScreenModel screen;
  ScriptedConsole console;
  front::draw_form(screen);
  front::FormView view(screen, console);
  std::vector<Step> steps = run_whole_progress(screen, view);

  ASSERT_EQ(steps.size(), 80u);
  EXPECT_EQ(steps[0].line, 1u);
  EXPECT_EQ(steps[0].text, "  1 %  ");
  EXPECT_EQ(steps[1].line, 51866u);
  EXPECT_EQ(steps.back().line, 4097366u);
  EXPECT_EQ(steps.back().text, "  100 %");
  // Each step fills the next cell with no gap: the 80 steps cover columns 23 to 102, which leaves
  // 103 for the end marker.
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].column, 23 + static_cast<int>(i));

  std::vector<std::string> first_texts;
  for (std::size_t i = 0; i < 8; ++i) first_texts.push_back(steps[i].text);
  EXPECT_EQ(first_texts, (std::vector<std::string>{"  1 %  ", "  2 %  ", "  3 %  ", "  5 %  ",
                                                   "  6 %  ", "  7 %  ", "  8 %  ", "  10 % "}));

  // 19 bytes of label, 80 bar cells, the end marker and 9 columns up to the percent sign make the
  // 109 columns from 4 to 112.
  EXPECT_EQ(screen.text(4, 14, 113 - 4),
            "Progression:      |" + std::string(80, '=') + "|    100 %");
  EXPECT_EQ(screen.cell(103, 14).attribute, 7);
}

TEST(FormView, EchoesEachLinePaddedToFortySevenColumns) {
  ScreenModel screen;
  ScriptedConsole console;
  front::draw_form(screen);
  front::FormView view(screen, console);
  ASSERT_TRUE(view.on_echo(1, echo_buffer("G1 F230 E0.003 X-71.000\n").c_str()));
  // Shorter than the line before it, so the blanks in the buffer have to erase the rest of "G1
  // F230 E0.003 X-71.000".
  ASSERT_TRUE(view.on_echo(2, echo_buffer("G28\n").c_str()));
  EXPECT_EQ(screen.text(4, 13, 18 + 47 + 1), "Ecriture gcode:   G28" + std::string(44 + 1, ' '));
  // The frame on the right is untouched.
  EXPECT_EQ(screen.cell(118, 13).attribute, 0x1007);
}

TEST(FormView, RepaintsNowAndThenNotPerLine) {
  ScreenModel screen;
  ScriptedConsole console;
  front::FormView view(screen, console);
  std::string buffer = echo_buffer("G1 E6913.678\n");
  for (std::uint64_t line = 1; line <= 100000; ++line) view.on_echo(line, buffer.c_str());
  // With a look at the clock every 1024 lines, 100000 lines give 97 calls. The bounds are loose so
  // that the interval can be tuned, and the unconditional repaint must stay unused.
  EXPECT_GT(console.due_repaints, 0);
  EXPECT_LT(console.due_repaints, 1000);
  EXPECT_EQ(console.repaints, 0);
}

TEST(FormView, CompletionTextStandsUnderTheBarAndTheSummaryInTheFreeRows) {
  ScreenModel screen;
  front::draw_form(screen);
  // Copied after the form is drawn, so the comparison below shows what show_completion itself
  // changed.
  ScreenModel before = screen;
  const std::vector<std::string> summary = {
      "Durée estimée:     11 h 42 min (sans la chauffe)"_latin1,
      "Filament:          23,39 m - 69,8 g de PLA 1,75 mm - hauteur 169,3 mm, 486 couches",
  };
  front::show_completion(screen, summary);
  EXPECT_EQ(front::completion_text().size(), 53u);
  EXPECT_EQ(screen.text(3, 15, 55),
            " Fichier créé:     rodeza0.g (dans répertoire courant) "_latin1);
  EXPECT_EQ(screen.cell(4, 15).attribute, 7);
  // The 115 columns from 3 to 117 stop just before the frame's right edge in 118.
  EXPECT_EQ(screen.text(3, 19, 115), " " + summary[0] + std::string(114 - summary[0].size(), ' '));
  EXPECT_EQ(screen.text(3, 20, 115), " " + summary[1] + std::string(114 - summary[1].size(), ' '));
  // Nothing else changed: not the prompts, not the frame around the rows.
  for (int row = 0; row < screen.rows(); ++row) {
    if (row == 15 || row == 19 || row == 20) continue;
    for (int column = 0; column < screen.columns(); ++column)
      ASSERT_EQ(screen.cell(column, row), before.cell(column, row)) << column << ", " << row;
  }
  for (int row : {19, 20})
    for (int column : {0, 1, 2, 3, 118, 119})
      EXPECT_EQ(screen.cell(column, row), before.cell(column, row)) << column << ", " << row;
}

}  // namespace
