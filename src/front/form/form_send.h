#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/console/console.h"
#include "platform/console/screen_model.h"
#include "upload/send_file.h"

namespace front {

// What the form does on its last screen once the file is in place: the
// sending, given the file's SHA-256 as it was written. Returns the
// program's exit status; |closing_line| is the line the shell shows after
// the form (ISO-8859-1, names marked, no line feed).
class FormAfterWritten {
 public:
  virtual ~FormAfterWritten() = default;
  virtual int run(platform::ScreenModel& screen, platform::Console& console,
                  const std::string& sha256_hex, std::string& closing_line) = 0;
};

// The sending on the form: its bar on the row of the first prompt, its
// figures and then its outcome on the row under it.
class FormSendView final : public upload::SendObserver {
 public:
  FormSendView(platform::ScreenModel& screen, platform::Console& console);
  void notice(const std::string& latin1) override;
  bool progress(std::uint64_t sent, std::uint64_t total) override;
  // The end line, or why it failed, in place of the figures and, as long
  // as it needs them, of the rows under them.
  void show_outcome(const std::string& latin1);

 private:
  // |latin1| may hold marked names; a shown row is the screen's bytes.
  void write_row(int row, const std::string& latin1);
  void write_shown_row(int row, std::string shown);

  platform::ScreenModel& screen_;
  platform::Console& console_;
  int bar_cells_ = 0;
  std::chrono::steady_clock::time_point first_{};
  bool started_ = false;
};

}  // namespace front
