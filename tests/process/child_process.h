#pragma once

#include <string>
#include <vector>

namespace test_process {

struct ChildRun {
  bool started = false;
  int exit_code = -1;
  double seconds = 0.0;        // wall time from start to end
  long peak_resident_kib = 0;  // of the child alone
};

// Runs |argv| (argv[0] is the program's path), with standard input from the
// null device, and waits for it. Its standard output goes into the file
// |output_path| when one is named, else where ours goes; its standard error
// likewise into |error_path|.
ChildRun run_child(const std::vector<std::string>& argv, const std::string& output_path = {},
                   const std::string& error_path = {});

// The path of the running program, for starting it again.
std::string own_executable_path();

}  // namespace test_process
