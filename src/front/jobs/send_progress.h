#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "upload/send_file.h"

namespace front {

// The command line's progress line of a sending: "Envoi: 12,3 / 63,6 Mo,
// 41,0 Mo/s, reste 2 s" (ISO-8859-1), from the bytes sent and the seconds
// since the first.
std::string send_progress_text(std::uint64_t sent, std::uint64_t total, double seconds);

// The one line at the end: where the file is on the host, and whether the
// print started (or that the host does not say).
std::string send_end_line(const upload::SendOutcome& outcome, const upload::HostUrl& url,
                          bool start_asked);

// The exit status of a sending: 0 when stored, 1 when not, and its own
// when the host says it did not start the print that --start asked for
// (the file is stored all the same). When the host does not say, 0:
// nothing says the print failed to start.
constexpr int print_not_started_exit_code = 4;
int send_exit_status(const upload::SendOutcome& outcome, bool start_asked);

// The members that --json gains, each after a comma: host, kind,
// remote_path and print_started (each null when the host does not say).
std::string send_json_members(const upload::SendOutcome& outcome, const upload::HostUrl& url);

}  // namespace front
