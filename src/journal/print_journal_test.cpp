/*
 * Runs a PrintJournal against a real temporary folder and reads its file back after each stage.
 * Times are passed in by hand, so the pacing is tested without waiting: the seconds added to t0
 * drive the pacing, while the plain numbers are the time stored in the record.
 */
#include "journal/print_journal.h"

#include <gtest/gtest.h>

#include "journal/journal_text.h"
#include "platform/files/small_file.h"
#include "test_support.h"

namespace {

using journal::JournalRead;
using journal::JournalRecord;
using journal::PrintEnd;
using namespace std::chrono_literals;

JournalRecord start_record() {
  JournalRecord r;
  r.file_path = "/home/ana/part.gcode";
  r.file_size_bytes = 1200;
  r.file_sha256_hex = std::string(64, '0');
  r.port = "/dev/ttyACM0";
  r.layers = 3;
  return r;
}

// Also fails the test when the file is not a whole journal.
JournalRecord on_disk(const std::string& path) {
  JournalRecord back;
  std::string error;
  EXPECT_EQ(journal::read_journal(test_support::read_file(path), back, error), JournalRead::whole)
      << error;
  return back;
}

TEST(PrintJournal, KeepsTheLastStateWrittenAndHowThePrintEnded) {
  test_support::TempDir dir;
  const std::string folder = dir.file("state/visor-gcode");  // made on the way
  journal::PrintJournal journal(folder, start_record());
  EXPECT_EQ(journal.path(), platform::path_in_folder(folder, "print-ttyACM0.journal"));
  const journal::PrintJournal::Clock::time_point t0{};
  EXPECT_EQ(journal.begin(t0, 1000), "");
  EXPECT_EQ(on_disk(journal.path()).acknowledged_line, 0u);

  EXPECT_EQ(journal.acknowledged(t0 + 1s, 1001, 10, 1, 0.3), "");  // a layer: written
  EXPECT_EQ(journal.acknowledged(t0 + 2s, 1002, 11, 1, 0.3), "");  // too soon: not
  JournalRecord kept = on_disk(journal.path());
  EXPECT_EQ(kept.acknowledged_line, 10u);
  EXPECT_EQ(kept.layer, 1u);
  EXPECT_EQ(kept.layer_z_mm, 0.3);
  EXPECT_EQ(kept.written_unix_seconds, 1001);
  EXPECT_EQ(kept.end, PrintEnd::none);
  // Six seconds after the write at t0 + 1s, past the default interval of five, so the same layer
  // is written again.
  EXPECT_EQ(journal.acknowledged(t0 + 7s, 1007, 12, 1, 0.3), "");
  EXPECT_EQ(on_disk(journal.path()).acknowledged_line, 12u);
  // The journal must be the only entry: no other file may stay behind after the rewrites.
  EXPECT_EQ(test_support::directory_entries(folder), std::vector<std::string>{"print-ttyACM0.journal"});

  EXPECT_EQ(journal.ended(1010, PrintEnd::failed, "le port a disparu"), "");
  kept = on_disk(journal.path());
  EXPECT_EQ(kept.end, PrintEnd::failed);
  EXPECT_EQ(kept.failure, "le port a disparu");
  EXPECT_EQ(kept.acknowledged_line, 12u);
}

// A folder that cannot be made is said once, not at every line.
TEST(PrintJournal, AFailureToWriteIsSaidOnce) {
  test_support::TempDir dir;
  // A plain file stands where a parent folder is needed, so the folder cannot be made.
  test_support::write_file(dir.file("plain"), "a file, not a folder");
  journal::PrintJournal journal(dir.file("plain/visor-gcode"), start_record());
  const journal::PrintJournal::Clock::time_point t0{};
  std::string first = journal.begin(t0, 1000);
  EXPECT_NE(first.find("journal"), std::string::npos);
  EXPECT_NE(first.find("l'impression continue"), std::string::npos);
  // A new layer, so a write is tried and fails again, this time without a message.
  EXPECT_EQ(journal.acknowledged(t0 + 1s, 1001, 10, 1, 0.3), "");
  EXPECT_EQ(journal.ended(1002, PrintEnd::done, ""), "");
}

}  // namespace
