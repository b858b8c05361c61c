#pragma once

#include <memory>
#include <optional>
#include <string>

#include "front/jobs/print_plan.h"
#include "journal/print_journal.h"
#include "printer/print_observer.h"
#include "printer/print_session.h"

namespace front {

// The file a print sends, as its journal names it.
struct JournalFile {
  std::string path;
  std::uint64_t size_bytes = 0;
  std::string sha256_hex;
  std::optional<journal::OwnValues> own_values;
};

// Reads the file's size and digest; false with |reason| (the system's).
bool describe_journal_file(const std::string& path, JournalFile& file, std::string& reason);

// Passes everything on to the print's own observer and keeps the port's
// journal on the way: the last acknowledged line, its layer and Z. A
// journal that cannot be kept is said once, through the observer.
class JournalWatch final : public printer::PrintObserver {
 public:
  // |folder|: the state folder, none when the system does not tell one.
  // |file|: none when it could not be read, with |file_reason|.
  JournalWatch(printer::PrintObserver& inner, const PrintPlan& plan,
               const std::optional<std::string>& folder, const std::optional<JournalFile>& file,
               const std::string& file_reason, const std::string& port);

  void begin();
  void progress(const printer::PrintProgress& now) override;
  void exchanged(printer::Direction direction, std::string_view line) override;
  void message(std::string_view text) override;
  void ended(const printer::PrintOutcome& outcome);

 private:
  void say(const std::string& warning);

  printer::PrintObserver& inner_;
  const PrintPlan& plan_;
  std::unique_ptr<journal::PrintJournal> journal_;
  std::string not_kept_;  // why there is no journal, said at the start
};

}  // namespace front
