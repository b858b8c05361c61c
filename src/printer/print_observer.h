#pragma once

#include <cstdint>
#include <string_view>

// What a running print tells the screen and the log.
namespace printer {

struct Temperatures {
  bool has_nozzle = false;
  double nozzle = 0, nozzle_target = 0;
  bool has_bed = false;
  double bed = 0, bed_target = 0;
};

struct PrintProgress {
  // Lines of the file acknowledged so far, of the total to send. The count
  // goes back when the printer asks for lines again.
  std::uint64_t acknowledged_lines = 0;
  std::uint64_t total_lines = 0;
  // The last acknowledged line: its line number in the file (0 before the
  // first) and its text, so that a watcher can follow layers and times;
  // the text is valid during the call only.
  std::uint64_t file_line = 0;
  std::string_view text;
  Temperatures temperatures;
  bool heating_wait = false;  // an M109/M190/M116 is waiting for its target
  bool paused = false;
  // The speed factor the printer was last told (M220), in percent.
  int speed_percent = 100;
};

enum class Direction { sent, received };

class PrintObserver {
 public:
  // After each acknowledged line, on pause and resume, and on each
  // temperature report.
  virtual void progress(const PrintProgress& now) = 0;
  // Every line exchanged, without its line feed: ours as sent (numbered,
  // with its checksum), the printer's as it came, unknown lines included.
  virtual void exchanged(Direction direction, std::string_view line) = 0;
  // A French message (ISO-8859-1) for the user, during the print.
  virtual void message(std::string_view text) = 0;

 protected:
  ~PrintObserver() = default;
};

}  // namespace printer
