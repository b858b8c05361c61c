#pragma once

#include <cstddef>
#include <string>

// A small file read whole, with who may change it, both asked of the one
// file opened: nothing can swap it between the check and the reading.
namespace platform {

struct SmallFileReading {
  enum class Status { read, missing, not_regular, too_large, failed };
  Status status = Status::failed;
  std::string bytes;
  std::string reason;  // failed: the system's own text (system_error_text)
  // Who may write the file: known on Linux; Windows' rights are not read.
  bool rights_known = false;
  bool owned_by_caller = false;  // the effective user's own
  bool owned_by_root = false;
  bool group_may_write = false;
  bool others_may_write = false;
};

// |path| is UTF-8 on Windows, the system's own bytes elsewhere. Missing is
// the file or a directory on its way; a file of more than |largest_bytes|
// is too_large, and its bytes are not kept.
SmallFileReading read_small_file(const std::string& path, std::size_t largest_bytes);

}  // namespace platform
