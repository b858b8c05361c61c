#pragma once

#include <string>

#include "channel/line_channel.h"
#include "front/cli/command_line.h"

namespace front {

// What runs once the file is in place and reported (the sending), given the
// file's SHA-256 as it was written: returns the exit status, and the members
// it adds to the --json object, each after a comma.
class AfterWritten {
 public:
  virtual ~AfterWritten() = default;
  virtual int run(const std::string& path, const std::string& sha256_hex,
                  std::string& json_members) = 0;
};

// The command-line mode: runs the generation for a parsed command line
// without a terminal of its own, then |after| (the sending) once the file is
// in place; returns the exit status. The benchmark names another transport
// than the mailbox to compare them.
int run_command_line(const CommandLine& command, AfterWritten* after = nullptr,
                     channel::TransportMaker make_transport = nullptr);

}  // namespace front
