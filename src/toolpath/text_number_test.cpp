/*
 * Checks how typed text becomes numbers: reading stops at the first character that does not fit,
 * and text without a leading number gives 0 instead of an error.
 */
#include "toolpath/text_number.h"

#include <clocale>

#include <gtest/gtest.h>

namespace toolpath {
namespace {

// A second sign or point ends the number, so "1.2.3" gives 1.2, while "--5" has no digit after its
// first sign and gives 0.
TEST(TextNumber, LeadingDecimalTakesTheLongestLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0.0},      {"-", 0.0},       {".", 0.0},     {"-.", 0.0},
      {"5-", 5.0},    {"-5", -5.0},     {"12.5", 12.5}, {"-12.5", -12.5},
      {"-.5", -0.5},  {"1.2.3", 1.2},   {"0170", 170.0}, {"-40.5", -40.5},
      {"200.", 200.0}, {"--5", 0.0},    {"-1-2", -1.0}, {"123456789", 123456789.0},
  };
  for (const Case& c : cases) EXPECT_EQ(leading_decimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextNumber, LeadingDecimalIgnoresTheUserLocale) {
  if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
  EXPECT_EQ(leading_decimal("12.5"), 12.5);
  // The comma ends the number even where the locale uses it as the decimal point.
  EXPECT_EQ(leading_decimal("12,5"), 12.0);
  // The locale belongs to the whole process, so later tests would inherit it.
  std::setlocale(LC_ALL, "C");
}

TEST(TextNumber, LeadingIntegerReadsDigitsOnly) {
  EXPECT_EQ(leading_integer_u16("230"), 230);
  EXPECT_EQ(leading_integer_u16("0230"), 230);
  EXPECT_EQ(leading_integer_u16("000000600"), 600);
  EXPECT_EQ(leading_integer_u16(""), 0);
  EXPECT_EQ(leading_integer_u16("12x4"), 12);
  EXPECT_EQ(leading_integer_u16("65537"), 1);  // kept modulo 2^16
}

}  // namespace
}  // namespace toolpath
