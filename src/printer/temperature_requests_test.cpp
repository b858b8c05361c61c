/*
 * Checks how capability lines are read and which temperature command is due at given moments. Time
 * is passed in as plain values, so no test sleeps. Calls to due() change what later calls return,
 * since a request restarts the count; the expectations in a test depend on their order.
 */
#include "printer/temperature_requests.h"

#include <string>

#include <gtest/gtest.h>

namespace printer {
namespace {

using std::chrono::seconds;
using TimePoint = TemperatureRequests::TimePoint;

TEST(ReadCapability, TakesOnlyTheNamedCapabilityWithAClearValue) {
  struct Case {
    const char* line;
    bool read;
    bool enabled;
  };
  const Case cases[] = {
      {"Cap:AUTOREPORT_TEMP:1", true, true},
      {"Cap:AUTOREPORT_TEMP:0", true, false},
      {" Cap:AUTOREPORT_TEMP:1\r", true, true},
      {"Cap:AUTOREPORT_TEMP:", false, false},
      {"Cap:AUTOREPORT_TEMP:2", false, false},
      {"Cap:AUTOREPORT_TEMPERATURE:1", false, false},
      {"Cap:AUTOREPORT_POS:1", false, false},
      {"echo:Cap:AUTOREPORT_TEMP:1", false, false},
      {"FIRMWARE_NAME:x Cap:AUTOREPORT_TEMP:1", false, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so a call that returns true without setting it
    // fails.
    bool enabled = !c.enabled;
    EXPECT_EQ(read_capability(c.line, "AUTOREPORT_TEMP", enabled), c.read) << c.line;
    if (c.read) {
      EXPECT_EQ(enabled, c.enabled) << c.line;
    }
  }
}

TEST(TemperatureRequests, AsksWhenReportsGrowOldButNeverDuringAHeatingWait) {
  TemperatureRequests requests;
  const TimePoint start{};
  requests.note_capability_line("Cap:EEPROM:1");
  // The heating wait returns before the first look is recorded, so the next call still counts as
  // the first.
  EXPECT_EQ(requests.due(start, true), "");
  EXPECT_EQ(requests.due(start, false), "");
  EXPECT_EQ(requests.due(start + seconds(4), false), "");
  EXPECT_EQ(requests.due(start + seconds(5), false), "M105");
  EXPECT_EQ(requests.due(start + seconds(6), false), "");
  // Moves the last report from 5 back to 2: at 6 only 4 s have passed, at 7 the full 5.
  requests.note_report(start + seconds(2));
  EXPECT_EQ(requests.due(start + seconds(6), false), "");
  EXPECT_EQ(requests.due(start + seconds(7), true), "");
  EXPECT_EQ(requests.due(start + seconds(7), false), "M105");
  // Unanswered: asked again only after as long.
  EXPECT_EQ(requests.due(start + seconds(11), false), "");
  EXPECT_EQ(requests.due(start + seconds(12), false), "M105");
  // No M155 S2 was ever sent, so there is nothing to stop.
  EXPECT_EQ(requests.take_closing(), "");
}

TEST(TemperatureRequests, LetsAFirmwareThatCanReportByItselfDoSo) {
  TemperatureRequests requests;
  const TimePoint start{};
  requests.note_capability_line("Cap:AUTOREPORT_TEMP:1");
  EXPECT_TRUE(requests.reports_by_itself());
  EXPECT_EQ(requests.due(start, false), "M155 S2");
  for (int s = 2; s <= 20; s += 2) {
    // Each report is one second old when due() looks, well under the five that call for M105.
    requests.note_report(start + seconds(s));
    EXPECT_EQ(requests.due(start + seconds(s + 1), false), "") << s;
  }
  // Reports that stop coming are asked for.
  EXPECT_EQ(requests.due(start + seconds(26), false), "M105");
  // Stopped once at the end, and nothing asked after.
  EXPECT_EQ(requests.take_closing(), "M155 S0");
  EXPECT_EQ(requests.take_closing(), "");
  // 34 s after the last request M105 would be due, but closing silences due() for good.
  EXPECT_EQ(requests.due(start + seconds(60), false), "");
}

}  // namespace
}  // namespace printer
