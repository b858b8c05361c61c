#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's arguments after its name: on Windows read from the UTF-16
// command line and given in UTF-8, so that any name the user types survives;
// elsewhere the bytes of |argv| as they are.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace platform
