#pragma once

#include <string>

#include "front/run_generation.h"

namespace front {

// The one French line (ISO-8859-1, no line feed) that tells why |path| was
// not written; empty for a run that wrote it.
std::string describe_failure(const GenerationResult& result, const std::string& path);

}  // namespace front
