#pragma once

namespace front {

// The program's version, CMake's project version.
extern const char program_version[];

}  // namespace front
