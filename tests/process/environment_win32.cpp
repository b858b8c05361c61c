#include "process/environment.h"

#include <windows.h>

namespace test_process {

// Children are started from the process's own environment block, which is
// what this changes.
bool set_environment_variable(const std::string& name, const std::string& value) {
  return SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0;
}

}  // namespace test_process
