#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "upload/host_kind.h"
#include "upload/http_exchange.h"

namespace upload {

struct UploadAsk {
  HostKind kind;
  std::string remote_name;          // the file's name on the host
  std::string storage = "usb";      // PrusaLink's storage
  bool start = false;               // start the print once it is there
  std::string api_key;              // empty: none sent
  // For a kind that checks it: the file's digest when known beforehand
  // (computed as the file was written); empty, it is computed as the file
  // goes out.
  std::string sha256_hex;
};

// The upload request of one host kind, around the file's bytes: the body is
// |before|, the file, |after| (a multipart form, or the raw file).
struct UploadRequest {
  std::string method;
  std::string path;  // under the URL's base
  std::vector<Header> headers;
  std::string before;
  std::string after;
  // Where in |after| the file's SHA-256 goes (sha256_hex_digits of them),
  // written in once the file's bytes have gone; none: |after| is complete.
  std::optional<std::size_t> digest_in_after = std::nullopt;
};

// The kind's own request, after the key's headers.
UploadRequest upload_request(const UploadAsk& ask);

// The headers of every request to the host: the key, when there is one.
std::vector<Header> key_headers(const std::string& api_key);

// |text| with every byte outside the unreserved set as %XX, for a path.
std::string percent_encoded(std::string_view text);

}  // namespace upload
