/*
 * Checks the two places exchanged lines go: a bounded list in memory when no file is open, and the
 * log file otherwise, where nothing is kept in memory.
 */
#include "front/jobs/exchange_log.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/display_text.h"
#include "test_support.h"

namespace front {
namespace {

TEST(ExchangeLog, KeepsTheLastLinesWithNoControlCharacterForTheTerminal) {
  ExchangeLog log;
  for (int i = 0; i < 250; ++i) {
    char line[32] = "N";
    char* end = std::to_chars(line + 1, line + 16, i).ptr;
    // Seven bytes are the six characters and the final null, which to_chars does not write.
    std::memcpy(end, " G1 X1", 7);
    log.add(printer::Direction::sent, line);
  }
  // These two make 252 lines in all; 200 are kept, so N0 to N51 are gone and N52 is the oldest.
  log.add(printer::Direction::received, "ok\x1B[2J\r");
  // The literals are split because a hex escape would take the digit after it as its own.
  log.add(printer::Direction::received, "ok\x9B" "1m\xC2\x9B" "2J");
  // As a terminal gets it.
  std::string kept = platform::display_as_utf8(log.kept());
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 200);
  EXPECT_EQ(kept.find("> N51 G1"), std::string::npos);
  EXPECT_NE(kept.find("> N52 G1 X1\n"), std::string::npos);
  EXPECT_NE(kept.find("< ok\\x1B[2J\\x0D\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("< ok\\x9B1m\\xC2\\x9B2J\n"), std::string::npos);
}

TEST(ExchangeLog, WritesEveryLineStampedIntoItsFile) {
  test_support::TempDir dir;
  std::string error;
  {
    ExchangeLog log;
    ASSERT_TRUE(log.open(dir.file("print.log"), error)) << error;
    for (int i = 0; i < 300; ++i) log.add(printer::Direction::sent, "N1 G28*18");
    log.add(printer::Direction::received, "ok");
    EXPECT_TRUE(log.kept().empty());
  }
  std::string text = test_support::read_file(dir.file("print.log"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 301);
  // A stamp such as "0.001" is padded to nine characters, hence four spaces; this holds while the
  // first line is written within a second of the log's creation.
  EXPECT_EQ(text.rfind("    0.", 0), 0u) << text.substr(0, 40);
  EXPECT_NE(text.find(" < ok\n"), std::string::npos);
  ExchangeLog refused;
  EXPECT_FALSE(refused.open(dir.file("missing/print.log"), error));
}

}  // namespace
}  // namespace front
