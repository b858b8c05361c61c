#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "journal/journal_pacing.h"
#include "journal/journal_record.h"

// The journal of one print, kept in the state folder under the port's
// name while the print runs. An ended print keeps its journal, saying how
// it ended (done, cancelled, failed and why); a journal whose end is
// "none" is one whose program died. A journal that cannot be written
// never stops the print: the first failure is said, once.
namespace journal {

class PrintJournal {
 public:
  using Clock = JournalPacing::Clock;

  // |folder|: the state folder, created if missing. |start| holds the file
  // and the port.
  PrintJournal(std::string folder, JournalRecord start,
               Clock::duration interval = JournalPacing::default_interval);

  const std::string& path() const { return path_; }
  const JournalRecord& record() const { return record_; }

  // Each returns the French message (ISO-8859-1) to show when the journal
  // could not be written for the first time, else an empty text.
  std::string begin(Clock::time_point now, std::int64_t unix_seconds);
  std::string acknowledged(Clock::time_point now, std::int64_t unix_seconds,
                           std::uint64_t file_line, std::uint64_t layer, double layer_z_mm);
  std::string ended(std::int64_t unix_seconds, PrintEnd end, const std::string& failure);

 private:
  std::string write(std::int64_t unix_seconds, bool durable);

  std::string folder_;
  std::string path_;
  JournalRecord record_;
  JournalPacing pacing_;
  bool folder_made_ = false;
  bool failure_said_ = false;
};

}  // namespace journal
