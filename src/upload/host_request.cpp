#include "upload/host_request.h"

namespace upload {

namespace {

// Long and odd enough never to occur in G-code.
constexpr char boundary[] = "visor-gcode-form-5b1e0c7f9a2d48e6b3c0";

std::string form_field(std::string_view name, std::string_view value) {
  return std::string("--") + boundary + "\r\nContent-Disposition: form-data; name=\"" +
         std::string(name) + "\"\r\n\r\n" + std::string(value) + "\r\n";
}

// A quote or a line end would end the header early: written as a browser
// writes them.
std::string quoted_file_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::string file_part_head(std::string_view remote_name) {
  return std::string("--") + boundary +
         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
         quoted_file_name(remote_name) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}

std::string form_end() { return std::string("\r\n--") + boundary + "--\r\n"; }

Header form_type() {
  return {"Content-Type", std::string("multipart/form-data; boundary=") + boundary};
}

}  // namespace

std::vector<Header> key_headers(const std::string& api_key) {
  if (api_key.empty()) return {};
  return {{"X-Api-Key", api_key}};
}

std::string percent_encoded(std::string_view text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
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
  UploadRequest request;
  request.headers = key_headers(ask.api_key);
  const char* start = ask.start ? "true" : "false";
  switch (ask.kind) {
    case HostKind::octoprint:
      request.method = "POST";
      request.path = "/api/files/local";
      request.headers.push_back(form_type());
      request.before = form_field("select", start) + form_field("print", start) +
                       file_part_head(ask.remote_name);
      request.after = form_end();
      break;
    case HostKind::moonraker:
      request.method = "POST";
      request.path = "/server/files/upload";
      request.headers.push_back(form_type());
      request.before = form_field("root", "gcodes") + form_field("print", start) +
                       form_field("checksum", ask.sha256_hex) + file_part_head(ask.remote_name);
      request.after = form_end();
      break;
    case HostKind::prusalink:
      request.method = "PUT";
      request.path = "/api/v1/files/" + percent_encoded(ask.storage) + "/" +
                     percent_encoded(ask.remote_name);
      request.headers.push_back({"Content-Type", "application/octet-stream"});
      request.headers.push_back({"Overwrite", "?1"});
      if (ask.start) request.headers.push_back({"Print-After-Upload", "?1"});
      break;
  }
  return request;
}

}  // namespace upload
