#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// The longest message a transport carries in one write.
inline constexpr std::size_t transport_message_capacity = 47;

// A duplex byte link between exactly two threads of this process: the client
// (generator) writes messages and reads one-byte replies, the server (driver)
// reads messages and writes replies. No other process can open it or write
// into it: the mailbox and the socket pair have no name at all, and the
// Windows named pipe accepts only this process at either end. The link is
// used in strict lock-step: the client
// writes a message only after it has read the reply to the previous one.
// What one side wrote before it closed is still read by the other side.
class LineTransport {
 public:
  virtual ~LineTransport() = default;

  // Client side, generator thread only.
  // False when a client has already connected or either end has closed.
  virtual bool client_connect() = 0;
  // Writes all |length| bytes. False when the server end is gone or when
  // |length| exceeds transport_message_capacity (then nothing is written).
  virtual bool client_write(const char* bytes, std::size_t length) = 0;
  // Blocks for the reply byte; -1 when the server end is gone.
  virtual int client_read_reply() = 0;
  virtual void client_close() = 0;

  // Server side, main thread only.
  // Blocks until the client has connected; false if it closed without.
  virtual bool server_wait_for_client() = 0;
  // Blocks until at least one byte is there and reads at most |capacity|.
  // Returns the count, or 0 once the client end is gone.
  virtual std::size_t server_read(char* buffer, std::size_t capacity) = 0;
  // False when the client end is gone.
  virtual bool server_write_reply(char byte) = 0;
  virtual void server_close() = 0;
};

enum class TransportKind {
  mailbox,  // user-space one-slot mailbox: the default
  kernel,   // the system's own stream, kept for comparison: a socket pair,
            // or on Windows the named pipe \\.\pipe\pipe_visor
};

// Null when the system refuses the resources; throws std::bad_alloc when
// memory runs out.
std::unique_ptr<LineTransport> create_line_transport(TransportKind kind);

}  // namespace platform
