#pragma once

#include <string>

namespace test_process {

// Sets a variable of this process's environment, which the programs it
// starts inherit. False when the system refuses it.
bool set_environment_variable(const std::string& name, const std::string& value);

}  // namespace test_process
