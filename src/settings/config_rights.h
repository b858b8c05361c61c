#pragma once

#include <string>

#include <optional>

#include "platform/files/input_file.h"

namespace settings {

// A configuration file that someone else may write would let them choose
// where the printer's key and the G-code go: refused when its group or
// others may write it, or when it belongs to another user than the caller
// and not to root; where the system keeps no such facts, nothing is refused.
// Empty when accepted, else the French reason, naming |shown_file| and the
// |path| to give to chmod.
std::string config_rights_refusal(const std::optional<platform::FileWriters>& writers,
                                  const std::string& shown_file, const std::string& path);

}  // namespace settings
