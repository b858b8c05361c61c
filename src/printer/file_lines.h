#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "printer/print_lines.h"

// The lines of a G-code file on disk, read as they are sent: never the
// whole file in memory. A first pass checks every line and counts them, so
// that a line the firmware cannot take, or a file that is no G-code text,
// is refused before anything is sent (and before the port is opened).
namespace printer {

enum class LineRules {
  // The program's own file: every line goes exactly as it is.
  verbatim,
  // Any other file: comments (';' to the end of the line), carriage
  // returns, surrounding blanks and blank lines are not sent.
  cleaned,
};

// The firmware's buffer holds 96 bytes a command with its terminator: the
// numbered line "N<n> <text>*<sum>" may have 95 characters.
constexpr std::size_t firmware_line_capacity = 95;

// How a file's check goes.
struct FileChecking {
  // The path as messages show it (marked for the terminal's filter); the
  // path itself when empty.
  std::string shown_path = {};
  // Asked now and then while a long file is checked: true ends the check.
  std::function<bool()> stop_requested = {};
};

class FileLines final : public PrintLines {
 public:
  FileLines();
  ~FileLines();
  // Opens and checks the whole file; |path| is UTF-8 on Windows, the
  // system's own bytes elsewhere. Only a regular file is taken: it is read
  // twice. On refusal |error| says why in French (ISO-8859-1), with the
  // file's line number.
  bool open(const std::string& path, LineRules rules, std::string& error,
            const FileChecking& checking = {});
  // After a failed open: the check was ended by |stop_requested|.
  bool interrupted() const;
  // Once next() has given the end: lines were added to the file after the
  // ones checked, which were all sent; the added ones were not.
  bool grew() const;

  std::uint64_t total_lines() const override;
  LineRead next(std::string_view& text, std::uint64_t& file_line) override;
  const std::string& error() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace printer
