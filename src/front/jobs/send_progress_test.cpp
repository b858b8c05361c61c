#include "front/jobs/send_progress.h"

#include "text/latin1_literal.h"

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
  const Case cases[] = {
      {0, 63609747, 0.0, "Envoi: 0,0 / 63,6 Mo"},
      {12300000, 63609747, 0.1, "Envoi: 12,3 / 63,6 Mo"},  // too soon for a rate
      {12000000, 63609747, 1.0, "Envoi: 12,0 / 63,6 Mo, 12,0 Mo/s, reste 5 s"},
      {1000000, 63609747, 1.0, "Envoi: 1,0 / 63,6 Mo, 1,0 Mo/s, reste 1 min 3 s"},
      {63609747, 63609747, 1.5, "Envoi: 63,6 / 63,6 Mo, 42,4 Mo/s, reste 0 s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(front::send_progress_text(c.sent, c.total, c.seconds), c.text);
  std::setlocale(LC_ALL, "C");
}

TEST(SendProgress, TheEndLineSaysWhetherThePrintStarted) {
  upload::HostUrl url = *upload::parse_host_url("http://octopi.local").url;
  upload::SendOutcome outcome;
  outcome.stored = true;
  outcome.kind = upload::kind_from_word("octoprint");
  outcome.remote_path = "rodeza0.g";
  const std::string head = "Fichier envoyé à OctoPrint (http://octopi.local): rodeza0.g; "_latin1;
  outcome.print_started = true;
  EXPECT_EQ(front::send_end_line(outcome, url, true), head + "impression lancée"_latin1);
  outcome.print_started = false;
  EXPECT_EQ(front::send_end_line(outcome, url, false), head + "impression non demandée"_latin1);
  EXPECT_TRUE(front::send_end_line(outcome, url, true).starts_with(head + "impression NON"));
  outcome.print_started.reset();
  EXPECT_EQ(front::send_end_line(outcome, url, true),
            head + "OctoPrint ne dit pas si l'impression a démarré"_latin1);
  EXPECT_EQ(front::send_json_members(outcome, url),
            R"(,"host":"http://octopi.local","kind":"octoprint","remote_path":"rodeza0.g",)"
            R"("print_started":null)");
}

}  // namespace
