/*
 * Drives the print screen's keys through a table of cases and checks the requests, the cancelled
 * flag and the keys' row. Each string of a case becomes one batch of the scripted console, and
 * take_request is called once for each string. One PrintScreenKeys serves the whole case, so a
 * question asked in one look can be answered in a later one.
 */
#include "front/form/form_print.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripted_console.h"
#include "text/latin1_literal.h"

namespace {

using printer::PrintRequest;
using test_support::KeyBatch;

struct KeysCase {
  const char* name;
  // What is typed between two looks of the session, one string a look
  // ("\x1b" for Esc).
  std::vector<std::string> typed;
  // Needs as many entries as typed, because the whole lists are compared; a look that yields
  // nothing is listed as none.
  std::vector<PrintRequest> requests;  // one a look
  // Empty where no key changed the row: print_in_form draws the first keys' text and is not run
  // here, so the row stays blank until a question or a cancel.
  const char* keys_row;                // what the keys' row then shows (ISO-8859-1)
};

// Listings show the case's name, not its bytes.
void PrintTo(const KeysCase& c, std::ostream* out) { *out << c.name; }

// Each press comes as a batch of its own and is appended whole, so "ao" gives the records of a,
// then those of o.
KeyBatch batch_of(const std::string& keys) {
  KeyBatch batch;
  for (char c : keys) {
    KeyBatch one = test_support::press(c == '\x1b' ? platform::virtual_key::escape
                                                   : test_support::top_row_key(c));
    batch.insert(batch.end(), one.begin(), one.end());
  }
  return batch;
}

// Spelled out here and not taken from the print screen's layout, so a change of the words on the
// screen makes cases fail.
constexpr const char* keys_text =
    "Touches:          P pause / reprise    A annuler    + / - vitesse";
constexpr const char* question_text =
    "Annuler l'impression ? O pour confirmer, une autre touche pour continuer";
// The session's words for the switch-off, after the screen's label.
constexpr const char* cancelling_text =
    "Annulation: arrêt du chauffage, du ventilateur et des moteurs..."_latin1;

// The empty looks matter: in the first case the one between the two presses shows that a pause is
// handed out once. In "a+" followed by "+", the first + is used up by the question and only the
// second gives faster.
const KeysCase keys_cases[] = {
    {.name = "pause_then_resume",
     .typed = {"p", "", "p"},
     .requests = {PrintRequest::pause, PrintRequest::none, PrintRequest::resume},
     .keys_row = ""},
    {.name = "cancel_asked_then_confirmed",
     .typed = {"a", "", "o"},
     .requests = {PrintRequest::none, PrintRequest::none, PrintRequest::cancel},
     .keys_row = cancelling_text},
    {.name = "escape_asks_too",
     .typed = {"\x1b", "o"},
     .requests = {PrintRequest::none, PrintRequest::cancel},
     .keys_row = cancelling_text},
    {.name = "asked_and_confirmed_in_one_look",
     .typed = {"ao"},
     .requests = {PrintRequest::cancel},
     .keys_row = cancelling_text},
    {.name = "question_left_showing",
     .typed = {"a"},
     .requests = {PrintRequest::none},
     .keys_row = question_text},
    {.name = "another_key_takes_the_question_back",
     .typed = {"a", "x"},
     .requests = {PrintRequest::none, PrintRequest::none},
     .keys_row = keys_text},
    // The key that answers the question does nothing else.
    {.name = "pause_key_answers_the_question_only",
     .typed = {"a", "p", "p"},
     .requests = {PrintRequest::none, PrintRequest::none, PrintRequest::pause},
     .keys_row = keys_text},
    // Keys typed together come out one a look, in order.
    {.name = "speed_keys_in_order",
     .typed = {"+p-", "", ""},
     .requests = {PrintRequest::faster, PrintRequest::pause, PrintRequest::slower},
     .keys_row = ""},
    {.name = "speed_keys_do_not_answer_the_question",
     .typed = {"a+", "+"},
     .requests = {PrintRequest::none, PrintRequest::faster},
     .keys_row = keys_text},
    {.name = "keys_after_the_cancel_do_nothing",
     .typed = {"ao", "p", "ao"},
     .requests = {PrintRequest::cancel, PrintRequest::none, PrintRequest::none},
     .keys_row = cancelling_text},
};

class PrintScreenKeysTable : public testing::TestWithParam<KeysCase> {};

TEST_P(PrintScreenKeysTable, AnswersEachKeyOnTheKeysRow) {
  const KeysCase& c = GetParam();
  platform::ScreenModel screen;
  test_support::ScriptedConsole console;
  // The whole script is queued before the first look.
  for (const std::string& keys : c.typed) console.batches.push_back(batch_of(keys));
  front::PrintScreenKeys keys(console, screen);

  std::vector<PrintRequest> requests;
  for (std::size_t look = 0; look < c.typed.size(); ++look) requests.push_back(keys.take_request());

  EXPECT_EQ(requests, c.requests);
  // Checked both ways: the flag has to stay false in the cases that expect no cancel.
  EXPECT_EQ(keys.cancelled(),
            std::ranges::find(c.requests, PrintRequest::cancel) != c.requests.end());
  // From the text column to one short of the frame, padded with spaces.
  std::string expected(c.keys_row);
  // One byte is one cell in ISO-8859-1, so 113 bytes from column 4 reach column 116. The padding
  // makes leftovers of a longer text fail the comparison.
  expected.resize(113, ' ');
  EXPECT_EQ(screen.text(4, 16, 113), expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, PrintScreenKeysTable, testing::ValuesIn(keys_cases),
                         [](const testing::TestParamInfo<KeysCase>& info) {
                           // GoogleTest builds the test's name from this, so case names must be
                           // unique and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
