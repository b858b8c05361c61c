#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "upload/host_kind.h"
#include "upload/host_url.h"
#include "upload/http_exchange.h"

namespace upload {

struct SendPlan {
  HostUrl url;
  std::optional<HostKind> kind;  // none: asked of the host
  std::string storage = "usb";
  bool start = false;
  std::string api_key;
  std::string file_path;    // the local file, as the system names it
  std::string remote_name;  // its name on the host
  // Its SHA-256, when it was computed as the file was written; else, for a
  // kind that checks it, computed as the file goes out.
  std::string sha256_hex;
};

struct SendOutcome {
  bool stored = false;
  std::optional<HostKind> kind;
  std::string remote_path;  // as the host said it; empty: it did not say
  std::optional<bool> print_started;
  std::string error;  // French (ISO-8859-1), never with the key in it
  bool file_unreadable = false;  // the file to send could not be opened
};

// What the sending tells the person while it goes.
class SendObserver {
 public:
  virtual ~SendObserver() = default;
  // A line to show once (the key travels in clear).
  virtual void notice(const std::string& latin1) = 0;
  // False when the person asked to stop (a stop signal).
  virtual bool progress(std::uint64_t sent, std::uint64_t total) = 0;
};

// Finds the kind of host unless the plan names it (within
// detection_time_limit), then uploads the file, streamed from the disk and
// read once, and reads what the host says of it. |observer| is asked all
// along whether to go on.
SendOutcome send_file(const SendPlan& plan, HttpExchange& exchange, SendObserver& observer);

// The warning for a key sent over plain http to another machine.
std::string clear_text_warning(const HostUrl& url);

}  // namespace upload
