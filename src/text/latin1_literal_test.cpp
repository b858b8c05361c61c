/*
 * Checks the ISO-8859-1 conversion, mostly through static_assert, so a wrong byte stops the build
 * before any test runs.
 */
#include "text/latin1_literal.h"

#include <gtest/gtest.h>

#include <string_view>

// The conversion runs at compile time; these pin the bytes it makes.
static_assert(std::string_view("création"_latin1) == "cr\xE9" "ation");
static_assert(std::string_view("àâçèéêëîïôùûü°"_latin1) ==
              "\xE0\xE2\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC\xB0");
static_assert(std::string_view("plain ASCII"_latin1) == "plain ASCII");
// The literal yields an array, not a pointer, so sizeof counts its bytes.
static_assert(sizeof("é"_latin1) == 2, "one byte and the terminating null");

TEST(Latin1Literal, IsANullTerminatedStringAtRunTime) {
    const char* text = "dépend du filament"_latin1;
    EXPECT_EQ(std::string_view(text), "d\xE9pend du filament");
}
