#include "upload/multipart_form.h"

namespace upload {

namespace {

// Long and odd enough never to occur in G-code.
constexpr char boundary[] = "visor-gcode-form-5b1e0c7f9a2d48e6b3c0";

// A quote inside the quoted name goes as a quoted pair (\"), which both
// hosts' header readers take back to the quote: a browser's %22 would be
// stored as those three characters. A line end would end the header early:
// written as a browser writes it.
std::string quoted_file_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '"' || c == '\\') (out += '\\') += c;
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

}  // namespace

Header form_type() {
  return {"Content-Type", std::string("multipart/form-data; boundary=") + boundary};
}

std::string form_field(std::string_view name, std::string_view value) {
  return std::string("--") + boundary + "\r\nContent-Disposition: form-data; name=\"" +
         std::string(name) + "\"\r\n\r\n" + std::string(value) + "\r\n";
}

std::string file_part_head(std::string_view remote_name) {
  return std::string("--") + boundary +
         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
         quoted_file_name(remote_name) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}

std::string form_end() { return file_part_end() + form_close(); }

std::string file_part_end() { return "\r\n"; }

std::string form_close() { return std::string("--") + boundary + "--\r\n"; }

}  // namespace upload
