#include "kernel_transport.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "named_pipe_transport_win32.h"

namespace bench {
namespace {

// Whether a channel of this process serves the program's pipe name. A
// second channel open at the same time (tests open several) gets a private
// name instead: one name can have only one server.
std::atomic<bool> channel_name_taken{false};
std::atomic<unsigned> private_name_count{0};

std::string private_pipe_name() {
  return std::string(channel_pipe_name) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(private_name_count.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace

// A named pipe between the two threads, that no other program can serve in
// our place or write into.
std::unique_ptr<channel::LineTransport> make_kernel_transport() {
  const DWORD self = GetCurrentProcessId();
  const PipePeers peers{self, self};
  if (channel_name_taken.exchange(true, std::memory_order_acq_rel)) {
    return make_named_pipe_transport(private_pipe_name(), peers);
  }
  const auto release_name = [] { channel_name_taken.store(false, std::memory_order_release); };
  std::unique_ptr<channel::LineTransport> transport =
      make_named_pipe_transport(channel_pipe_name, peers, release_name);
  // Served already by another program, or refused: the channel fails
  // rather than hide, under another name, that a program holds ours.
  if (transport == nullptr) release_name();
  return transport;
}

}  // namespace bench
