#pragma once

#include <string>

#include "toolpath/entered_values.h"

namespace bench {

// The floor the whole run is measured against: the same lines formatted on
// one thread straight into the buffered print file, with no channel.
bool floor_run(const toolpath::EnteredValues& values, const std::string& path);

}  // namespace bench
