#pragma once

#include <cstddef>
#include <memory>

#include "platform/line_transport.h"

// The line channel: carries generated G-code lines from the generator thread
// to the driver, one message per line, and paces the generator with a
// one-byte reply per message.
namespace channel {

// A message is one read of at most this many bytes.
constexpr std::size_t max_message_length = 47;
constexpr char reply_byte = '-';
constexpr char end_marker[] = "-EOT-";

// What the generator needs to open its end; it can only be handed over
// within this process.
class ChannelAddress {
 public:
  ChannelAddress() = default;
  explicit ChannelAddress(std::shared_ptr<platform::LineTransport> link)
      : link_(std::move(link)) {}
  const std::shared_ptr<platform::LineTransport>& link() const { return link_; }

 private:
  std::shared_ptr<platform::LineTransport> link_;
};

class ServerEnd {
 public:
  ServerEnd() = default;
  explicit ServerEnd(std::shared_ptr<platform::LineTransport> link)
      : link_(std::move(link)) {}
  ServerEnd(ServerEnd&&) noexcept = default;
  // Closes the end this one held: dropping an open end must end the peer's
  // waits, or the peer would wait forever.
  ServerEnd& operator=(ServerEnd&& other) noexcept;
  ~ServerEnd();  // closes the end if still open

  bool valid() const { return link_ != nullptr; }
  ChannelAddress address() const { return ChannelAddress(link_); }
  platform::LineTransport* link() const { return link_.get(); }
  void release();  // closes the end, as the destructor does

 private:
  std::shared_ptr<platform::LineTransport> link_;
};

class ClientEnd {
 public:
  ClientEnd() = default;
  explicit ClientEnd(std::shared_ptr<platform::LineTransport> link)
      : link_(std::move(link)) {}
  ClientEnd(ClientEnd&&) noexcept = default;
  // Closes the end this one held: dropping an open end must end the peer's
  // waits, or the peer would wait forever.
  ClientEnd& operator=(ClientEnd&& other) noexcept;
  ~ClientEnd();  // closes the end if still open

  bool valid() const { return link_ != nullptr; }
  platform::LineTransport* link() const { return link_.get(); }
  void release();  // closes the end, as the destructor does

 private:
  std::shared_ptr<platform::LineTransport> link_;
};

// Server side, main thread.
ServerEnd create_server_end(
    platform::TransportKind kind = platform::TransportKind::mailbox);
// Returns at once for a client that connected before the call. False when
// the server end is not open or the client end closed before it connected.
bool wait_for_client(ServerEnd& server);
// Reads one message into |buffer| (at least 47 bytes). Returns its length,
// 1 to 47, or 0 when the client end is gone.
std::size_t receive_message(ServerEnd& server, char* buffer);
bool is_end_marker(const char* buffer);
// False when the client end is gone.
bool send_reply(ServerEnd& server);
void close_server_end(ServerEnd& server);

// Client side, generator thread.
ClientEnd open_client_end(const ChannelAddress& address);
// Sends |length| bytes (1 to 47) and waits for the reply: 1 for "-", -1 for
// any other byte or a server end gone. An empty message, or one longer than
// 47 bytes, is refused with -1 and nothing is sent.
int send_line(ClientEnd& client, const char* text, std::size_t length);
// The same for a zero-terminated text.
int send_line(ClientEnd& client, const char* text);
void close_client_end(ClientEnd& client);

}  // namespace channel
