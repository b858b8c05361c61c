#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The lines a print sends, in order, each once.
namespace printer {

enum class LineRead { line, end, failed };

class PrintLines {
 public:
  // How many lines will be sent in all, known before the first.
  virtual std::uint64_t total_lines() const = 0;
  // The next line to send, without its line feed, and its line number in
  // the file (from 1). The text stays valid until the next call.
  // |failed| means the file could not be read: error() says why.
  virtual LineRead next(std::string_view& text, std::uint64_t& file_line) = 0;
  // A French message (ISO-8859-1) once next() has failed.
  virtual const std::string& error() const = 0;

 protected:
  ~PrintLines() = default;
};

}  // namespace printer
