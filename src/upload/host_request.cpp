/*
 * Builds an upload request by taking the one the host kind describes and putting the key's header
 * first, and escapes text for use in a path.
 */
#include "upload/host_request.h"

#include "upload/host_kind_description.h"

namespace upload {

std::vector<Header> key_headers(const std::string& api_key) {
  if (api_key.empty()) return {};
  return {{"X-Api-Key", api_key}};
}

std::string percent_encoded(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15: the byte 0xE9 becomes "%E9".
    auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  return out;
}

UploadRequest upload_request(const UploadAsk& ask) {
  UploadRequest request = ask.kind.description().upload_request(ask);
  std::vector<Header> key = key_headers(ask.api_key);
  request.headers.insert(request.headers.begin(), key.begin(), key.end());
  return request;
}

}  // namespace upload
