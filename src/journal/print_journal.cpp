/*
 * Keeps one print's record in memory and writes it whole to its file when the pacing asks for it,
 * or at once at the beginning and the end. begin() comes first, then acknowledged() for each line,
 * then ended().
 */
#include "journal/print_journal.h"

#include <utility>

#include "journal/journal_text.h"
#include "platform/display_text.h"
#include "platform/files/small_file.h"
#include "text/latin1_literal.h"

namespace journal {

PrintJournal::PrintJournal(std::string folder, JournalRecord start,
                           Clock::duration interval)
    : folder_(std::move(folder)),
      path_(platform::path_in_folder(folder_, journal_file_name(start.port))),
      record_(std::move(start)),
      pacing_(interval) {}

// The pacing's answer is not needed, as this write is synced anyway; the call makes the interval
// count from here.
std::string PrintJournal::begin(Clock::time_point now, std::int64_t unix_seconds) {
  (void)pacing_.step(now, record_.layer);
  return write(unix_seconds, true);
}

std::string PrintJournal::acknowledged(Clock::time_point now, std::int64_t unix_seconds,
                                       std::uint64_t file_line, std::uint64_t layer,
                                       double layer_z_mm) {
  // Updated even when nothing is written, so that the next write, ended()'s included, carries the
  // latest line.
  record_.acknowledged_line = file_line;
  record_.layer = layer;
  record_.layer_z_mm = layer_z_mm;
  JournalStep step = pacing_.step(now, layer);
  if (step == JournalStep::none) return {};
  return write(unix_seconds, step == JournalStep::rewrite_and_sync);
}

std::string PrintJournal::ended(std::int64_t unix_seconds, PrintEnd end,
                                const std::string& failure) {
  record_.end = end;
  record_.failure = end == PrintEnd::failed ? failure : std::string();
  return write(unix_seconds, true);
}

std::string PrintJournal::write(std::int64_t unix_seconds, bool durable) {
  record_.written_unix_seconds = unix_seconds;
  std::string reason;
  // Once the folder is made it is not made again; after a failure, each later write tries again.
  bool written = (folder_made_ || (folder_made_ = platform::make_folders(folder_, reason))) &&
                 platform::replace_small_file(path_, journal_text(record_), durable, reason);
  if (written || failure_said_) return {};
  failure_said_ = true;
  return "journal de l'impression non écrit ("_latin1 + platform::shown_name(path_) + ": " +
         reason + "); l'impression continue"_latin1;
}

}  // namespace journal
