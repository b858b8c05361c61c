#include "front/jobs/field_rules.h"

#include <gtest/gtest.h>

namespace front {
namespace {

struct TextCase {
  FieldKind kind;
  const char* text;
  bool valid;
};

// The value check after Enter, with the edge cases that decide a print.
TEST(FieldRules, ValueCheck) {
  const TextCase cases[] = {
      {FieldKind::calibration, "-40", true},
      {FieldKind::calibration, "200", true},
      {FieldKind::calibration, "-40.5", false},
      {FieldKind::calibration, "200.5", false},
      {FieldKind::calibration, "", true},       // Enter at once: value 0
      {FieldKind::calibration, "-", true},
      {FieldKind::calibration, ".", true},
      {FieldKind::calibration, "1.2.3", false},  // a second point
      {FieldKind::calibration, "-1-2", false},   // a second minus after a leading one
      {FieldKind::calibration, "5-", true},      // value 5
      {FieldKind::calibration, "1-2", true},     // no leading minus: value 1
      {FieldKind::calibration, "-5", true},
      {FieldKind::calibration, "12.5", true},
      {FieldKind::calibration, "200.0001", false},
      {FieldKind::temperature, "170", true},
      {FieldKind::temperature, "270", true},
      {FieldKind::temperature, "169", false},
      {FieldKind::temperature, "271", false},
      {FieldKind::temperature, "", false},
      {FieldKind::temperature, "0170", true},
      {FieldKind::speed, "80", true},
      {FieldKind::speed, "600", true},
      {FieldKind::speed, "79", false},
      {FieldKind::speed, "601", false},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(field_value_valid(c.kind, c.text), c.valid)
        << static_cast<int>(c.kind) << " \"" << c.text << '"';
}

TEST(FieldRules, CharactersEachFieldStores) {
  for (char c = '0'; c <= '9'; ++c)
    for (FieldKind kind : {FieldKind::calibration, FieldKind::temperature, FieldKind::speed})
      EXPECT_TRUE(field_accepts_character(kind, c));
  EXPECT_TRUE(field_accepts_character(FieldKind::calibration, '-'));
  EXPECT_TRUE(field_accepts_character(FieldKind::calibration, '.'));
  for (char c : {'-', '.', ',', 'a', ' ', '+'}) {
    EXPECT_FALSE(field_accepts_character(FieldKind::temperature, c));
    EXPECT_FALSE(field_accepts_character(FieldKind::speed, c));
  }
  for (char c : {',', 'e', '+', ' '})
    EXPECT_FALSE(field_accepts_character(FieldKind::calibration, c));
}

// A text given whole, as on the command line: the same characters the
// form stores, at most nine, and a valid value.
TEST(FieldRules, WholeTextCheck) {
  const TextCase cases[] = {
      {FieldKind::calibration, "000000012", true},   // nine characters
      {FieldKind::calibration, "0000000012", false}, // ten
      {FieldKind::calibration, "12,5", false},
      {FieldKind::calibration, "1e2", false},
      {FieldKind::calibration, " 12", false},
      {FieldKind::calibration, "+12", false},
      {FieldKind::temperature, "-200", false},
      {FieldKind::temperature, "200.", false},
      {FieldKind::speed, "0230", true},
      {FieldKind::speed, "230", true},
      // What the form reads as its leading number, a script passes only by
      // mistake.
      {FieldKind::calibration, "", false},
      {FieldKind::calibration, "-", false},
      {FieldKind::calibration, ".", false},
      {FieldKind::calibration, "-.", false},
      {FieldKind::calibration, "5-", false},
      {FieldKind::calibration, "1-2", false},
      {FieldKind::calibration, "5.", true},
      {FieldKind::calibration, "12.", true},
      {FieldKind::calibration, ".5", true},
      {FieldKind::calibration, "-.5", true},
      {FieldKind::calibration, "-0.5", true},
      {FieldKind::calibration, "-040", true},
      {FieldKind::calibration, "00012.500", true},
      {FieldKind::temperature, "", false},
      {FieldKind::speed, " 230", false},
      {FieldKind::speed, "230 ", false},
      {FieldKind::speed, "2 30", false},
  };
  for (const TextCase& c : cases)
    EXPECT_EQ(field_text_acceptable(c.kind, c.text), c.valid)
        << static_cast<int>(c.kind) << " \"" << c.text << '"';
}

}  // namespace
}  // namespace front
