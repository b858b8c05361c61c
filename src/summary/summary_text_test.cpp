#include "summary/summary_text.h"

#include "text/latin1_literal.h"

#include <clocale>
#include <locale>
#include <string>

#include <gtest/gtest.h>

namespace summary {
namespace {

void expect_french_forms() {
  struct Decimal {
    double value;
    int decimals;
    const char* text;
  } decimals[] = {
      {23.389611, 2, "23,39"}, {69.76, 1, "69,8"},  {169.302, 2, "169,30"},
      {1.75, 2, "1,75"},       {0.0, 2, "0,00"},    {12345.678, 1, "12345,7"},
      {486.0, 0, "486"},
  };
  for (const Decimal& d : decimals)
    EXPECT_EQ(french_decimal(d.value, d.decimals), d.text) << d.value;

  struct Duration {
    double seconds;
    const char* text;
  } durations[] = {
      {42096.0, "11 h 42 min"},  // 11 h 41 min 36 s
      {42089.0, "11 h 41 min"},  // 11 h 41 min 29 s
      {3599.0, "1 h 0 min"},     // the rounding carries into the hours
      {59.0, "1 min"},
      {29.0, "0 min"},
      {86400.0 * 2, "48 h 0 min"},
  };
  for (const Duration& d : durations) EXPECT_EQ(french_duration(d.seconds), d.text) << d.seconds;

  PrintFigures fastest{
      .seconds = 21773.4, .filament_mm = 23389.611, .filament_g = 69.76, .top_z = 369.305,
      .layers = 486, .start_z = 200.0, .object_height = 169.305};
  EXPECT_EQ(summary_lines(fastest),
            (std::vector<std::string>{
                "Durée estimée:     6 h 3 min (sans la chauffe)"_latin1,
                "Filament:          23,39 m - 69,8 g de PLA 1,75 mm - hauteur 169,3 mm, 486 couches"
                " (la dernière à Z 369,31 mm)"_latin1,
            }));
}

TEST(FrenchText, NumbersHaveADecimalCommaAndDurationsHoursAndMinutes) {
  expect_french_forms();
}

// A French locale has a decimal comma of its own, and a thousands separator:
// the texts must come out the same whatever the user's locale. The C library
// names it one way on Linux and another on Windows; the C++ one may know
// none of them.
TEST(FrenchText, IsTheSameUnderAFrenchLocale) {
  std::string c_before = std::setlocale(LC_ALL, nullptr);
  const char* c_french = nullptr;
  for (const char* name : {"fr_FR.UTF-8", "French_France.1252"})
    if (std::setlocale(LC_ALL, name)) {
      c_french = name;
      break;
    }
  std::locale before;
  bool global = false;
  try {
    before = std::locale::global(std::locale("fr_FR.UTF-8"));
    global = true;
  } catch (const std::runtime_error&) {
  }
  if (!c_french && !global) GTEST_SKIP() << "no French locale on this system";
  expect_french_forms();
  if (global) std::locale::global(before);
  std::setlocale(LC_ALL, c_before.c_str());
}

}  // namespace
}  // namespace summary
