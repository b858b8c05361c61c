#pragma once

#include <cstdint>

#include "front/jobs/progress.h"

namespace front {

// What the driver shows while the lines arrive. The command line and the
// form each provide one; every hook has a do-nothing default.
class GenerationView {
 public:
  // The bar's cell |cell| (from 0) is now filled and |text| (|length|
  // bytes) is the new percentage text. Called before the line is written
  // to the file.
  virtual void on_progress(int cell, const char* text, int length) {
    (void)cell, (void)text, (void)length;
  }
  // After the reply: the 47-byte echo buffer of line |line_count|, its line
  // feed already replaced by a space. Returning false stops the run.
  virtual bool on_echo(std::uint64_t line_count, const char* echo) {
    (void)line_count, (void)echo;
    return true;
  }
  // The end marker arrived; the bar is closed with "|" in cell |cell|.
  virtual void on_end_marker(int cell) { (void)cell; }

 protected:
  ~GenerationView() = default;
};

}  // namespace front
