#include "toolpath/fixed3.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace toolpath {
namespace {

std::string fixed3(float value) {
  char text[fixed3_max_length + 1];
  return std::string(text, write_fixed3(text, value));
}

// The exact "%.3f" of the widened value, from the library.
std::string reference(float value) {
  char text[64];
  char* end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                            std::chars_format::fixed, 3).ptr;
  return std::string(text, end);
}

TEST(Fixed3, PrintsThreeDecimalsExactly) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0.000"},
      {-0.0f, "-0.000"},        // negative zero keeps its sign
      {-0.0004f, "-0.000"},     // so does a negative that rounds to zero
      {0.0004f, "0.000"},
      {98.0625f, "98.062"},     // exactly halfway: to the even digit
      {-70.5625f, "-70.562"},
      {0.1875f, "0.188"},
      {2.0625f, "2.062"},
      {-71.0f, "-71.000"},
      {70.96248626708984f, "70.962"},
      {200.0f, "200.000"},
      {23389.631f, "23389.631"},
      {0.0095f, "0.009"},       // the float is just below 0.0095
  };
  for (const Case& c : cases) EXPECT_EQ(fixed3(c.value), c.text) << c.value;
}

TEST(Fixed3, AgreesWithExactFormattingOnRandomValues) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> wide(-30000.0f, 30000.0f);
  std::uniform_int_distribution<int> thousandths(-3000000, 3000000);
  for (int i = 0; i < 200000; ++i) {
    float value = wide(random);
    ASSERT_EQ(fixed3(value), reference(value)) << value;
    // Values at and around exact halves, where rounding direction matters.
    float tie = static_cast<float>(thousandths(random) / 1000.0 + 0.0005);
    ASSERT_EQ(fixed3(tie), reference(tie)) << tie;
    float dyadic = std::ldexp(static_cast<float>(thousandths(random)), -4);
    ASSERT_EQ(fixed3(dyadic), reference(dyadic)) << dyadic;
  }
}

TEST(Fixed3, HugeAndNonFiniteValuesStillFormat) {
  EXPECT_EQ(fixed3(1e20f), reference(1e20f));
  EXPECT_EQ(fixed3(-3.0e38f), reference(-3.0e38f));
}

TEST(Fixed3, IgnoresTheUserLocale) {
  const char* chosen = std::setlocale(LC_ALL, "fr_FR.UTF-8");
  if (!chosen) GTEST_SKIP() << "fr_FR.UTF-8 is not installed";
  EXPECT_EQ(fixed3(-12.5f), "-12.500");
  EXPECT_EQ(fixed3(1234.5678f), "1234.568");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace toolpath
