/*
 * Keeps a journal of a running print while handing the print's events on to another observer.
 * describe_journal_file() measures the file beforehand; the constructor turns its result into
 * either a journal or a sentence saying why there is none, and the later calls act on whichever of
 * the two it left. Warnings that the journal returns reach the user as messages of the inner
 * observer.
 */
#include "front/jobs/print_journal_watch.h"

#include <chrono>
#include <vector>

#include "platform/files/absolute_path.h"
#include "platform/files/input_file.h"
#include "text/latin1_literal.h"
#include "upload/sha256.h"

namespace front {

namespace {

std::int64_t unix_seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A value outside the three cases also ends as failed, so an unknown result is not recorded as a
// finished print.
journal::PrintEnd end_of(printer::PrintResult result) {
  switch (result) {
    case printer::PrintResult::printed:
      return journal::PrintEnd::done;
    case printer::PrintResult::cancelled:
      return journal::PrintEnd::cancelled;
    case printer::PrintResult::failed:
      break;
  }
  return journal::PrintEnd::failed;
}

}  // namespace

// Reads in pieces of 64 KiB, so memory does not grow with the file. |file| is written only after
// the last piece, so a failure leaves it as it was; own_values is the caller's to fill.
bool describe_journal_file(const std::string& path, JournalFile& file, std::string& reason) {
  platform::InputFile input;
  if (!input.open(path, {}, reason)) return false;
  upload::Sha256 digest;
  std::vector<char> buffer(1 << 16);
  std::uint64_t size = 0;
  for (;;) {
    std::size_t got = 0;
    if (!input.read(buffer.data(), buffer.size(), got, reason)) return false;
    if (got == 0) break;
    digest.update(buffer.data(), got);
    size += got;
  }
  // From the root: a later run may start in another folder.
  file.path = platform::absolute_path(path);
  file.size_bytes = size;
  file.sha256_hex = digest.hex_digest();
  return true;
}

// |inner| and |plan| are kept by reference and must outlive this object.
JournalWatch::JournalWatch(printer::PrintObserver& inner, const PrintPlan& plan,
                           const std::optional<std::string>& folder,
                           const std::optional<JournalFile>& file,
                           const std::string& file_reason, const std::string& port)
    : inner_(inner), plan_(plan) {
  // The folder is tested first: when the file is missing too, only the folder's reason is said.
  if (!folder) {
    not_kept_ = "pas de journal de l'impression: le dossier d'état n'est pas connu "
                "(ni XDG_STATE_HOME ni HOME)"_latin1;
    return;
  }
  if (!file) {
    not_kept_ = "pas de journal de l'impression: le fichier n'a pas pu être relu ("_latin1 +
                file_reason + ")";
    return;
  }
  journal::JournalRecord start;
  start.file_path = file->path;
  start.file_size_bytes = file->size_bytes;
  start.file_sha256_hex = file->sha256_hex;
  start.own_values = file->own_values;
  start.port = port;
  start.layers = plan.layers();
  journal_ = std::make_unique<journal::PrintJournal>(*folder, std::move(start));
}

void JournalWatch::say(const std::string& warning) {
  if (!warning.empty()) inner_.message(warning);
}

void JournalWatch::begin() {
  if (!journal_) {
    say(not_kept_);
    return;
  }
  // Steady time is not moved by clock changes but means nothing to a later run, so calendar time
  // goes with it.
  say(journal_->begin(std::chrono::steady_clock::now(), unix_seconds_now()));
}

void JournalWatch::progress(const printer::PrintProgress& now) {
  inner_.progress(now);
  if (!journal_) return;
  // Before the first layer this is 0, and the Z is then 0 too.
  std::uint64_t layer = plan_.layer_at(now.file_line);
  say(journal_->acknowledged(std::chrono::steady_clock::now(), unix_seconds_now(),
                             now.file_line, layer, plan_.layer_z_mm(layer)));
}

void JournalWatch::exchanged(printer::Direction direction, std::string_view line) {
  inner_.exchanged(direction, line);
}

void JournalWatch::message(std::string_view text) { inner_.message(text); }

void JournalWatch::ended(const printer::PrintOutcome& outcome) {
  if (!journal_) return;
  std::string why = outcome.message;
  if (!outcome.printer_said.empty()) why += " (" + outcome.printer_said + ")";
  say(journal_->ended(unix_seconds_now(), end_of(outcome.result), why));
}

}  // namespace front
