#pragma once

#include <string>
#include <string_view>

#include "journal/journal_record.h"

// The journal's text: plain "key = value" lines, ASCII only.
//
//   # visor-gcode print journal
//   version = 1
//   file = /home/ana/rodeza0.g
//   file_size_bytes = 61834211
//   file_sha256 = 9f86d0...
//   own_calibration = 0.3      (these three only for the program's own file)
//   own_temperature = 215
//   own_speed = 40
//   port = /dev/ttyACM0
//   acknowledged_line = 2318004
//   layer = 131
//   layers = 486
//   layer_z_mm = 45.75
//   written_unix_seconds = 1797682200
//   end = none                 (none, done, cancelled or failed)
//   failure = ...              (only with end = failed)
//   end of journal
//
// The value is everything after " = ", spaces included; a backslash, a
// control byte and any byte above 0x7e are written \xHH, so that a file or
// port name of any bytes comes back as it was. The last line tells a whole
// journal from one cut short by a power loss mid-write.
namespace journal {

inline constexpr int journal_version = 1;

std::string journal_text(const JournalRecord& record);

enum class JournalRead { whole, cut_short, unknown_version, malformed };

// |error| says which line is wrong, for the malformed and the unknown
// version (English: it is for the log and the tests, the caller words it).
JournalRead read_journal(std::string_view text, JournalRecord& record, std::string& error);

// The journal's file name for a port: its letters, digits, "." and "-" as
// they are, any other byte "_HH", under "print-" (a Windows device name
// such as COM3 is no file name) and with ".journal" after. "/dev/" is left
// out, being every port's.
std::string journal_file_name(std::string_view port);

}  // namespace journal
