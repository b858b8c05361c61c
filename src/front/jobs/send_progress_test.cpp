/*
 * Checks the wording of a sending's progress and end, its exit status and its JSON members, from
 * tables of cases. No host is contacted: the outcomes are filled in by hand. The end line is
 * compared after conversion to UTF-8, so the expected texts are written as UTF-8 bytes.
 */
#include "front/jobs/send_progress.h"

#include "platform/display_text.h"
#include "text/latin1_literal.h"

#include <optional>

#include <clocale>

#include <gtest/gtest.h>

namespace {

TEST(SendProgress, BytesRateAndTimeLeftWithAFrenchCommaWhateverTheLocale) {
  // The C library's numbers would follow this locale; ours must not.
  std::setlocale(LC_ALL, "fr_FR.UTF-8");
  struct Case {
    std::uint64_t sent, total;
    double seconds;
    const char* text;
  };
  // The fourth case has 62609747 bytes left at 1000000 per second: 62.6 s, rounded up to 63, hence
  // 1 min 3 s. The last has nothing left, so the time is 0 while the rate, 63609747 over 1.5 s,
  // still shows as 42,4.
  const Case cases[] = {
      {0, 63609747, 0.0, "Envoi: 0,0 / 63,6 Mo"},
      {12300000, 63609747, 0.1, "Envoi: 12,3 / 63,6 Mo"},  // too soon for a rate
      {12000000, 63609747, 1.0, "Envoi: 12,0 / 63,6 Mo, 12,0 Mo/s, reste 5 s"},
      {1000000, 63609747, 1.0, "Envoi: 1,0 / 63,6 Mo, 1,0 Mo/s, reste 1 min 3 s"},
      {63609747, 63609747, 1.5, "Envoi: 63,6 / 63,6 Mo, 42,4 Mo/s, reste 0 s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(front::send_progress_text(c.sent, c.total, c.seconds), c.text);
  // The locale belongs to the whole process, so it is set back for the tests that run after this
  // one.
  std::setlocale(LC_ALL, "C");
}

// The end line as a terminal gets it, its exit status and the --json
// members: the host's path is the host's words, shown through the filter.
TEST(SendProgress, TheEndLineSaysWhereTheFileIsAndWhetherThePrintStarted) {
  const upload::HostUrl url = *upload::parse_host_url("http://octopi.local").url;
  const std::string head = "Fichier envoyé à OctoPrint (http://octopi.local)"_latin1;
  struct Case {
    const char* name;
    std::string remote_path;
    std::optional<bool> print_started;
    bool start;
    std::string shown;  // after |head|, on a UTF-8 output
    int exit_status;
    std::string json_path;  // empty: the JSON writer's own business
  };
  // A hexadecimal escape takes in all the hex digits that follow it, so a literal is split
  // wherever the next letter is one, as in "\xC3\xA9" "e". The last case holds the control byte 9B
  // both alone and as the UTF-8 pair C2 9B: each must come out as visible backslash text.
  const Case cases[] = {
      {"started", "rodeza0.g", true, true, ": rodeza0.g; impression lanc\xC3\xA9" "e", 0,
       "\"rodeza0.g\""},
      {"not asked", "rodeza0.g", false, false, ": rodeza0.g; impression non demand\xC3\xA9" "e",
       0, "\"rodeza0.g\""},
      {"asked, not started: a status of its own", "rodeza0.g", false, true,
       ": rodeza0.g; impression NON lanc\xC3\xA9" "e: OctoPrint ne l'a pas d\xC3\xA9marr\xC3\xA9" "e "
       "(imprimante occup\xC3\xA9" "e ou d\xC3\xA9" "connect\xC3\xA9" "e?)",
       front::print_not_started_exit_code, "\"rodeza0.g\""},
      {"not said", "rodeza0.g", std::nullopt, true,
       ": rodeza0.g; OctoPrint ne dit pas si l'impression a d\xC3\xA9marr\xC3\xA9", 0,
       "\"rodeza0.g\""},
      {"no path said", "", std::nullopt, false,
       ", qui n'a pas dit o\xC3\xB9 il l'a rang\xC3\xA9; impression non demand\xC3\xA9" "e", 0,
       "null"},
      {"a path in UTF-8", "visi\xC3\xA8re.g", std::nullopt, false,
       ": visi\xC3\xA8re.g; impression non demand\xC3\xA9" "e", 0, "\"visi\xC3\xA8re.g\""},
      {"a path that would take the terminal", "\x1B]0;PWNED\x07\x1B[2J\xC2\x9B" "31m\x9B" "1m",
       std::nullopt, false,
       ": \\x1B]0;PWNED\\x07\\x1B[2J\\xC2\\x9B" "31m\\x9B" "1m; impression non "
       "demand\xC3\xA9" "e",
       0, ""},
  };
  for (const Case& c : cases) {
    // Names the case in a failure's message, since all of them share the assertions below.
    SCOPED_TRACE(c.name);
    upload::SendOutcome outcome;
    outcome.stored = true;
    outcome.kind = upload::kind_from_word("octoprint");
    outcome.remote_path = c.remote_path;
    outcome.print_started = c.print_started;
    // Only |head| needs converting on the expected side: it is ISO-8859-1, while the cases are
    // already UTF-8.
    EXPECT_EQ(platform::display_as_utf8(front::send_end_line(outcome, url, c.start)),
              platform::display_as_utf8(head) + c.shown);
    EXPECT_EQ(front::send_exit_status(outcome, c.start), c.exit_status);
    // The escape-sequence case leaves json_path empty, so its JSON form is not compared here.
    if (!c.json_path.empty()) {
      EXPECT_EQ(front::send_json_members(outcome, url),
              R"(,"host":"http://octopi.local","kind":"octoprint","remote_path":)" + c.json_path +
                  R"(,"print_started":)" +
                  (c.print_started ? (*c.print_started ? "true" : "false") : "null"));
    }
  }
  // Nothing was stored, so the status is 1 even though a start was asked for: storage is tested
  // first.
  upload::SendOutcome refused;
  EXPECT_EQ(front::send_exit_status(refused, true), 1);
}

}  // namespace
