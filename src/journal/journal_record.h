#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the journal of a print keeps: enough to find the file again, tell it
// is the same, and know how far the printer got. Positions, temperatures
// and modes are not kept: they follow from the file's lines before a line.
namespace journal {

enum class PrintEnd {
  none,       // still printing, or the program died
  done,
  cancelled,  // by the user; the printer was told to stop
  failed,     // the link, the printer or the file failed: see |failure|
};

// The three values of the program's own file, as typed.
struct OwnValues {
  std::string calibration, temperature, speed;
};

struct JournalRecord {
  std::string file_path;  // as the print was given it
  std::uint64_t file_size_bytes = 0;
  std::string file_sha256_hex;
  std::optional<OwnValues> own_values;  // only for the program's own file
  std::string port;
  // Line number in the file of the last line the printer acknowledged;
  // 0 before the first.
  std::uint64_t acknowledged_line = 0;
  std::uint64_t layer = 0;  // the last layer begun, 1 for the first; 0: none yet
  std::uint64_t layers = 0;
  double layer_z_mm = 0;
  // Seconds since 1970 (UTC) of the last rewrite, to say how long ago.
  std::int64_t written_unix_seconds = 0;
  PrintEnd end = PrintEnd::none;
  std::string failure;  // French (ISO-8859-1), for |failed|
};

bool operator==(const OwnValues&, const OwnValues&);
bool operator==(const JournalRecord&, const JournalRecord&);

}  // namespace journal
