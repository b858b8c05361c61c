#pragma once

#include <string>
#include <sys/types.h>

// Who holds a port, where the system shows it: the process with a flock()
// on the device, and a process's command name. Linux's /proc; elsewhere,
// or where the holder is outside this process's view, nothing is known.
namespace platform {

// The PID of the process holding a flock() on the file |device| names
// (the resolved path), or 0.
pid_t flock_holder(const std::string& device);

// The command name of process |pid| ("klippy", "python3"), or empty. Its
// bytes are the process's own: a message shows them marked.
std::string process_name(pid_t pid);

}  // namespace platform
