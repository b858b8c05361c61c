/*
 * Checks the reply reader on whole lines, both well-formed and garbled. One table pins the kind
 * and line number of each sample; the other two tests cover temperatures, once under a locale with
 * a decimal comma and once with incomplete reports. No port or session is needed, since the
 * functions under test work on text alone.
 */
#include "printer/printer_reply.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace {

using printer::ReplyKind;

// Each row gives a line, its kind and the number it should yield. Many rows guard the order of the
// checks or a near miss: "starting" is not "start", an echo that quotes kill() is not fatal, and a
// resend number too large for 64 bits makes the line |other|.
TEST(PrinterReply, EveryLineGetsAKindAndOnlyWellFormedNumbersCount) {
  struct Case {
    const char* line;
    ReplyKind kind;
    bool has_number;
    std::uint64_t number;
  } const cases[] = {
      {"ok", ReplyKind::ok, false, 0},
      {"ok\r", ReplyKind::ok, false, 0},
      {"ok N12 P15 B3", ReplyKind::ok, true, 12},
      {"ok T:200.0 /200.0 B:60.0 /60.0 @:127 B@:0", ReplyKind::ok, false, 0},
      {"Resend: 12", ReplyKind::resend, true, 12},
      {"Resend:12", ReplyKind::resend, true, 12},
      {"Resend: N12 ", ReplyKind::resend, true, 12},
      {"rs 12", ReplyKind::resend, true, 12},
      {"Resend: 034497", ReplyKind::resend, true, 34497},  // taken; judged by the session
      {"Resend: 1x", ReplyKind::other, false, 0},
      {"Resend: ", ReplyKind::other, false, 0},
      {"Resend: 99999999999999999999999", ReplyKind::other, false, 0},
      {"echo:busy: processing", ReplyKind::busy, false, 0},
      {"busy: paused for user", ReplyKind::busy, false, 0},
      {" T:180.3 /200.0 B:60.0 /60.0 @:127 B@:0", ReplyKind::temperature, false, 0},
      {"T:180.3 E:0 W:?", ReplyKind::temperature, false, 0},
      {"wait", ReplyKind::wait, false, 0},
      {"start", ReplyKind::start, false, 0},
      {"Error:checksum mismatch, Last Line: 9", ReplyKind::error, true, 9},
      {"Error:Line Number is not Last Line Number+1, Last Line: 9", ReplyKind::error, true, 9},
      {"Error:No Checksum with line number", ReplyKind::error, false, 0},
      {"Error:Printer halted. kill() called!", ReplyKind::fatal, false, 0},
      {"Error:Printer stopped due to errors. Fix the error and use M999 to restart",
       ReplyKind::fatal, false, 0},
      {"Error: MINTEMP triggered, system stopped!", ReplyKind::fatal, false, 0},
      {"Error:MAXTEMP triggered", ReplyKind::fatal, false, 0},
      {"Error:Thermal Runaway, system stopped! Heater_ID: 0", ReplyKind::fatal, false, 0},
      {"!! THERMAL RUNAWAY", ReplyKind::fatal, false, 0},
      {"echo:Unknown command: \"M999 kill()\"", ReplyKind::other, false, 0},
      {"ErrorNchecksum mism1", ReplyKind::other, false, 0},
      {"o\xC3k", ReplyKind::other, false, 0},
      {"", ReplyKind::other, false, 0},
      {"\xFF\xFE\x01", ReplyKind::other, false, 0},
      {"starting", ReplyKind::other, false, 0},
  };
  for (const Case& c : cases) {
    const printer::PrinterReply reply = printer::read_reply(c.line);
    EXPECT_EQ(reply.kind, c.kind) << c.line;
    EXPECT_EQ(reply.has_number, c.has_number) << c.line;
    // The number means something only with has_number set: for "Resend: 1x" the reader has already
    // stored the 1 before it refuses the line, so the 0 in such a row is not compared.
    if (c.has_number) {
      EXPECT_EQ(reply.number, c.number) << c.line;
    }
  }
}

TEST(PrinterReply, TemperaturesAreReadWhateverTheLocale) {
  // A French locale writes 200,5; the firmware does not.
  const char* before = std::setlocale(LC_ALL, nullptr);
  // Copied, because a later setlocale call may overwrite the string the pointer refers to.
  const std::string saved = before != nullptr ? before : "C";
  // A failed setlocale changes nothing, so the skip has no locale to restore.
  if (std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr) GTEST_SKIP() << "fr_FR.UTF-8 missing";
  // A parser that followed this locale would stop at the point and read 200 instead of 200.5.
  const printer::PrinterReply reply =
      printer::read_reply("ok T:200.5 /210.0 B:60.25 /65.0 @:127 B@:0");
  // Restored before the checks, since a failing ASSERT_TRUE leaves the function at once and the
  // French locale would stay for later tests in the process.
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(reply.has_temperatures);
  EXPECT_TRUE(reply.temperatures.has_nozzle);
  EXPECT_DOUBLE_EQ(reply.temperatures.nozzle, 200.5);
  EXPECT_DOUBLE_EQ(reply.temperatures.nozzle_target, 210.0);
  EXPECT_TRUE(reply.temperatures.has_bed);
  EXPECT_DOUBLE_EQ(reply.temperatures.bed, 60.25);
  EXPECT_DOUBLE_EQ(reply.temperatures.bed_target, 65.0);
}

TEST(PrinterReply, APartReportKeepsWhatItHas) {
  printer::Temperatures t;
  // "B:" has no number behind it, so the call succeeds on the nozzle alone and has_bed stays
  // false.
  EXPECT_TRUE(printer::read_temperatures(" T:25.0 /0.0 B:", t));
  EXPECT_DOUBLE_EQ(t.nozzle, 25.0);
  EXPECT_FALSE(t.has_bed);
  // The same |t| is passed again, but both lines must be refused: the first has the key without a
  // number, the second only powers and no "T:" at all.
  EXPECT_FALSE(printer::read_temperatures(" T:", t));
  EXPECT_FALSE(printer::read_temperatures("B@:0 @:12", t));
}

}  // namespace
