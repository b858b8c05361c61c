#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "printer/print_lines.h"

// The lines of a G-code file on disk, read as they are sent: never the
// whole file in memory. A first pass checks every line and counts them, so
// that a line the firmware cannot take is refused before anything is sent.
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

class FileLines final : public PrintLines {
 public:
  FileLines();
  ~FileLines();
  // Opens and checks the whole file; |path| is UTF-8 on Windows, the
  // system's own bytes elsewhere. On refusal |error| says why in French
  // (ISO-8859-1), with the file's line number.
  bool open(const std::string& path, LineRules rules, std::string& error);

  std::uint64_t total_lines() const override;
  LineRead next(std::string_view& text, std::uint64_t& file_line) override;
  const std::string& error() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace printer
