#pragma once

#include <optional>
#include <string>

#include "upload/host_request.h"
#include "upload/http_exchange.h"

namespace upload {

// What came of an upload, as the host said it.
struct UploadReport {
  bool stored = false;
  std::string remote_path;           // where the file is on the host; empty: not said
  std::optional<bool> print_started; // none: the host does not say
  std::string error;                 // French (ISO-8859-1), when not stored
};

// Reads the host's answer to the upload: a status means what its kind's
// table says, and whether the print started is read from the body, never
// assumed.
UploadReport read_upload_answer(const UploadAsk& ask, const HttpAnswer& answer);

// The French words for an answer that is an error whatever was asked: a
// redirect (not followed), a proxy's 413 or 502/504, a body that is not
// JSON. Empty when the status is none of these.
std::string common_answer_error(std::string_view host_name, const HttpAnswer& answer);

// The French words for a key that |host_name| refused with |status|, or
// asked for when none was given.
std::string key_refused_text(std::string_view host_name, int status, bool key_given);

// The French words for a request that got no answer; |shown_url| is marked
// (platform::shown_name), as the system's words in the result are.
std::string exchange_failure_text(const ExchangeResult& result, const std::string& shown_url);

}  // namespace upload
