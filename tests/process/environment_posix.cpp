/*
 * Sets the variable with setenv, replacing any value it already had.
 */
#include "process/environment.h"

#include <stdlib.h>

namespace test_process {

bool set_environment_variable(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace test_process
