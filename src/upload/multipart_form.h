#pragma once

#include <string>
#include <string_view>

#include "upload/http_exchange.h"

namespace upload {

// The pieces of a multipart/form-data body whose one file is streamed
// between its head and the form's end.

// The Content-Type header that names the form's boundary.
Header form_type();
// A field and its value.
std::string form_field(std::string_view name, std::string_view value);
// The head of the "file" part, named |remote_name| on the host.
std::string file_part_head(std::string_view remote_name);
// What follows the file's bytes: file_part_end() then form_close(), with
// more fields between them when some come after the file.
std::string form_end();
std::string file_part_end();
std::string form_close();

}  // namespace upload
