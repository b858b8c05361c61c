/*
 * Checks the journal's text from both sides: records must survive being written and read back, and
 * texts that were cut or altered must be refused with the right verdict. The tests start from
 * sample(), a valid record of a running print, and change one thing at a time, either in the
 * record before writing or in the text after it. The names given to ports are checked apart, from
 * a table.
 */
#include "journal/journal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using journal::JournalRead;
using journal::JournalRecord;
using journal::PrintEnd;

// Has the form of a digest, 64 lower case hex digits, which is what read_journal() checks; it is
// not computed from a file.
const std::string digest(64, 'a');

// The tests below look for these values in the text, such as "= 2318004" or "layer = 131", so
// changing one here means changing it there.
JournalRecord sample() {
  JournalRecord r;
  r.file_path = "/home/ana/rodeza0.g";
  r.file_size_bytes = 61834211;
  r.file_sha256_hex = digest;
  r.own_values = journal::OwnValues{"0.3", "215", "40"};
  r.port = "/dev/ttyACM0";
  r.acknowledged_line = 2318004;
  r.layer = 131;
  r.layers = 486;
  r.layer_z_mm = 45.75;
  r.written_unix_seconds = 1797682200;
  return r;
}

// What is written comes back as it was, whatever bytes the names hold.
TEST(JournalText, ReadsBackWhatItWrites) {
  struct Case {
    const char* what;
    JournalRecord record;
  };
  JournalRecord odd = sample();
  // The length counts the literal's 22 characters and the zero byte that ends it, so the path also
  // holds a 0x00. The " = " and the space before that byte check that a value is neither split nor
  // trimmed.
  odd.file_path = std::string("/tmp/a = b\\c\n\r\x01\x7f \xe9t\xc3\xa9 ", 23);
  odd.own_values.reset();
  odd.port = "COM3";
  JournalRecord failed = sample();
  failed.end = PrintEnd::failed;
  failed.failure = "l'imprimante ne r\xe9pond plus";
  JournalRecord done = sample();
  done.end = PrintEnd::done;
  // The sum is 0.30000000000000004 as a double; rounded to 0.3 in the text, it would fail the
  // exact comparison below.
  done.layer_z_mm = 0.1 + 0.2;  // not a short decimal: still exact
  JournalRecord cancelled = sample();
  cancelled.end = PrintEnd::cancelled;
  cancelled.layer = 0;
  cancelled.acknowledged_line = 0;
  const Case cases[] = {{"running", sample()},
                        {"odd bytes in the names", odd},
                        {"failed, with why", failed},
                        {"done", done},
                        {"cancelled before a layer", cancelled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = journal::journal_text(c.record);
    // A raw line feed may only end a line; the carriage return, the zero byte and the accented
    // letters of the names must appear as escapes.
    for (char ch : text) {
      auto byte = static_cast<unsigned char>(ch);
      ASSERT_TRUE(ch == '\n' || (byte >= 0x20 && byte < 0x7f)) << "byte " << int(byte);
    }
    JournalRecord back;
    std::string error;
    ASSERT_EQ(journal::read_journal(text, back, error), JournalRead::whole) << error;
    EXPECT_TRUE(back == c.record);
  }
}

TEST(JournalText, WritesPlainKeyValueLines) {
  std::string text = journal::journal_text(sample());
  EXPECT_TRUE(text.starts_with("# visor-gcode print journal\nversion = 1\nfile = /home/ana/rodeza0.g\n"));
  EXPECT_NE(text.find("\nlayer_z_mm = 45.75\n"), std::string::npos);
  EXPECT_NE(text.find("\nend = none\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\nend of journal\n"));
}

// A journal cut anywhere before its last line feed is never taken as whole.
TEST(JournalText, EveryCutShortJournalIsSaidCutShort) {
  std::string text = journal::journal_text(sample());
  // Stops one byte short of the whole text, so even the longest cut lacks the final line feed.
  for (std::size_t length = 0; length < text.size(); ++length) {
    JournalRecord back;
    std::string error;
    JournalRead read = journal::read_journal(std::string_view(text).substr(0, length), back, error);
    ASSERT_TRUE(read == JournalRead::cut_short || read == JournalRead::malformed)
        << "cut at " << length;
    // The closing line takes 15 bytes with its line feed. These last 19 cuts reach from just
    // before it to its last letter, where all the values are already there and only the end is
    // missing.
    if (length > text.size() - 20) {
      ASSERT_EQ(read, JournalRead::cut_short) << "cut at " << length;
    }
  }
}

TEST(JournalText, RefusesWhatIsNotAWholeJournalOfThisVersion) {
  const std::string good = journal::journal_text(sample());
  // Changes the first place where |from| occurs. The check on |at| keeps a case from going stale
  // unseen when sample() or the format changes.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string text;
    JournalRead expected;
  };
  // Each text departs from a good journal in one way, so that the verdict can come from one check
  // only. The \x4g case has the length of an escape but g is no hex digit; the case with two of
  // the three values leaves out own_speed alone.
  const Case cases[] = {
      {"a later version", replaced("version = 1", "version = 2"), JournalRead::unknown_version},
      {"no version first", replaced("version = 1\n", ""), JournalRead::malformed},
      {"another file", replaced("# visor-gcode print journal", "[printer]"), JournalRead::malformed},
      {"a line cut short", replaced("\nend of journal\n", "\nend of jour"), JournalRead::cut_short},
      {"a line feed lost", replaced("end of journal\n", "end of journal"), JournalRead::cut_short},
      {"letters in a number", replaced("= 2318004", "= 23l8004"), JournalRead::malformed},
      {"a negative count", replaced("= 2318004", "= -1"), JournalRead::malformed},
      {"a number too large", replaced("= 61834211", "= 99999999999999999999"),
       JournalRead::malformed},
      {"a comma in Z", replaced("= 45.75", "= 45,75"), JournalRead::malformed},
      {"Z not a number", replaced("= 45.75", "= nan"), JournalRead::malformed},
      {"a layer beyond the last", replaced("layer = 131", "layer = 487"), JournalRead::malformed},
      {"a digest too short", replaced(digest, "abc"), JournalRead::malformed},
      {"a bad escape", replaced("rodeza0.g", "rodeza0\\x4g"), JournalRead::malformed},
      {"an unknown end", replaced("end = none", "end = maybe"), JournalRead::malformed},
      {"failed without why", replaced("end = none", "end = failed"), JournalRead::malformed},
      {"a key twice", replaced("layer = 131\n", "layer = 131\nlayer = 132\n"),
       JournalRead::malformed},
      {"an unknown key", replaced("layer = 131\n", "layer = 131\nnozzle = 215\n"),
       JournalRead::malformed},
      {"a missing key", replaced("port = /dev/ttyACM0\n", ""), JournalRead::malformed},
      {"two of the three values", replaced("own_speed = 40\n", ""), JournalRead::malformed},
      {"text after the end", good + "layer = 140\n", JournalRead::malformed},
      {"empty", "", JournalRead::cut_short},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a filled record with a port of its own, to show that a refused text leaves the
    // caller's record as it was.
    JournalRecord back = sample();
    back.port = "untouched";
    std::string error;
    EXPECT_EQ(journal::read_journal(c.text, back, error), c.expected);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(back.port, "untouched");
  }
}

TEST(JournalText, FileNameOfAPortIsSafeAndTellsPortsApart) {
  struct Case {
    const char* port;
    const char* name;
  };
  // Dots are kept but slashes are not: ../../etc becomes .._2f.._2fetc, a single name that cannot
  // lead out of the folder. A backslash is byte 0x5c, hence the _5c in the name for COM12.
  const Case cases[] = {
      {"/dev/ttyACM0", "print-ttyACM0.journal"},
      {"COM3", "print-COM3.journal"},
      {"\\\\.\\COM12", "print-_5c_5c._5cCOM12.journal"},
      {"/dev/serial/by-id/usb-x_y", "print-serial_2fby-id_2fusb-x_5fy.journal"},
      {"/dev/tty_USB0", "print-tty_5fUSB0.journal"},
      {"/dev/tty/USB0", "print-tty_2fUSB0.journal"},
      {"../../etc", "print-.._2f.._2fetc.journal"},
      {"t\xe9l\n", "print-t_e9l_0a.journal"},
  };
  for (const Case& c : cases) EXPECT_EQ(journal::journal_file_name(c.port), c.name) << c.port;
}

}  // namespace
