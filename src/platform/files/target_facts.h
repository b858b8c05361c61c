#pragma once

#include <string>

// What the system tells of a print file's target, and of the step that
// failed with it. The words for the user, and which kinds of target the
// program takes, belong to the caller.
namespace platform {

// What a target is, told before it is opened (a Windows pipe, only once
// opened: its name says nothing).
enum class TargetKind {
  absent,        // nothing by that name yet: a new file
  regular_file,  // replaced by the new one
  directory,
  serial_port,   // a terminal with hardware behind it; on Windows COM1-COM9, AUX
  // The console or the process's terminal (/dev/console, /dev/tty) while it
  // is a serial line.
  serial_line_terminal,
  device,        // any other device (a terminal, /dev/null; NUL, CON, PRN, LPT1-LPT9)
  pipe,          // a FIFO or a socket; on Windows a named pipe
};

enum class TargetStep {
  none,
  kind_refused,        // the caller's rule refused the target's kind
  open,                // looking at or opening the target itself
  is_a_directory,
  no_such_directory,
  follow_link,         // a symbolic link that cannot be read or loops
  // Another user's link in a sticky directory open to all, not followed.
  link_of_another_in_shared_directory,
  create,              // a new file in the directory
  no_free_temporary_name,
  keep_rights,         // the replaced file's rights onto the new one
  file_immutable,      // what would refuse the replacement at the end,
  file_append_only,    // found before anything is written
  directory_immutable,
  mount_point,         // a file mounted on the name cannot be renamed over
  directory_append_only,
  owned_by_another_in_sticky_directory,
  device_takes_nothing,  // a device that refuses even an empty write
  standard_output,     // the program's standard output cannot be had
  write,               // a write, the flush to the disk or the close
  replace,             // putting the new file in the target's place
};

struct TargetFailure {
  TargetStep step = TargetStep::none;
  TargetKind kind = TargetKind::absent;  // what the target was, where known
  // The path, directory or device the step concerns, as given or as the
  // system names it (not made safe to show); empty when none.
  std::string name = {};
  // The system's own text for the failure, in the user's language; empty
  // when the step is no system call.
  std::string reason = {};
};

// What a run that did not put its file in place left at the target.
enum class TargetLeft {
  unchanged,    // the previous file, as it was
  not_created,  // there was none, and there is none
  got_nothing,  // a stream that no byte reached
  got_part,     // a stream that got the start of the file
};

// Which kinds of target the caller takes; asked once the kind is known and
// before the target is opened or anything is created.
using TargetKindAccepted = bool (*)(TargetKind kind);

inline bool any_target_kind(TargetKind) { return true; }

}  // namespace platform
