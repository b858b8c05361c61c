#pragma once

#include <functional>
#include <memory>
#include <string>

#include "channel/line_transport.h"

namespace bench {

// The name of the program's channel.
inline constexpr char channel_pipe_name[] = R"(\\.\pipe\pipe_visor)";

// Sent once by a client right after it opens the pipe, before any line.
inline constexpr char pipe_hello_byte = 'c';

// The processes whose ends are accepted: the server takes only a client of
// |client_process|, the client only a server of |server_process|. Both are
// this process, except in tests of the refusal.
struct PipePeers {
  unsigned long client_process;
  unsigned long server_process;
};

// A local named pipe |name| served by this transport alone: null when the
// name is already served, by this process or another, or when the system
// refuses the pipe. |on_destroyed| runs once both ends are closed for good,
// when the transport goes; it does not run when null is returned.
std::unique_ptr<channel::LineTransport> make_named_pipe_transport(
    const std::string& name, PipePeers peers, std::function<void()> on_destroyed = {});

}  // namespace bench
