#pragma once

#include <string>

namespace front {

// The program's version, CMake's project version.
extern const char program_version[];

// What --version prints, in the GNU form: name and version, copyright,
// licence, no warranty (ISO-8859-1).
std::string version_text();

}  // namespace front
