#pragma once

#include "text/latin1_literal.h"

namespace upload {

// What both systems say of a key file or a file to send that is a
// directory, a device or a pipe.
inline constexpr const char* not_a_regular_file = "ce n'est pas un fichier ordinaire"_latin1;

}  // namespace upload
