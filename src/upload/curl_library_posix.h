#pragma once

#include <string>

namespace upload {

// Whether the libcurl named |library_name| loads, with every function the
// sending calls: empty when it does, else the French words (ISO-8859-1)
// that name the package to install.
std::string curl_library_missing(const char* library_name);

}  // namespace upload
