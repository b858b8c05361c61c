#pragma once

#include <string>

#include "platform/serial/port_failure.h"

namespace front {

// What the user reads of a serial port that could not be had or used
// (ISO-8859-1, names marked), with the way out where there is one.
std::string port_failure_text(const platform::PortFailure& failure);

}  // namespace front
