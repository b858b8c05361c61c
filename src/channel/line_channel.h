#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "channel/line_transport.h"

// The line channel: carries generated G-code lines from the generator thread
// to the driver, one message per line, and paces the generator with a
// one-byte reply per message.
namespace channel {

constexpr char reply_byte = '-';
constexpr char end_marker[] = "-EOT-";

// What both ends share. The counter and the flag are read and set from
// other threads than the two ends' (the thread placement's watcher), so each
// sits on a line of its own, apart from what an exchange touches.
struct Link {
  std::unique_ptr<LineTransport> transport;
  // Replies given so far: the run's pace. Only the server end counts.
  alignas(128) std::atomic<std::uint64_t> replies{0};
  // Set while the two ends' threads run on processors of their own; the
  // mailbox then spins longer (see make_mailbox_transport).
  alignas(128) std::atomic<bool> own_processors{false};
};

// What the generator needs to open its end; it can only be handed over
// within this process.
class ChannelAddress {
 public:
  ChannelAddress() = default;
  explicit ChannelAddress(std::shared_ptr<Link> link) : link_(std::move(link)) {}
  const std::shared_ptr<Link>& link() const { return link_; }

 private:
  std::shared_ptr<Link> link_;
};

enum class Side { server, client };

// One end of the channel. Dropping or releasing an open end closes it, which
// ends the peer's waits: otherwise the peer would wait forever.
template <Side side>
class End {
 public:
  End() = default;
  explicit End(std::shared_ptr<Link> link)
      : link_(std::move(link)), transport_(link_ ? link_->transport.get() : nullptr) {}
  End(End&& other) noexcept
      : link_(std::move(other.link_)), transport_(std::exchange(other.transport_, nullptr)) {}
  End& operator=(End&& other) noexcept {
    if (this != &other) {
      release();
      link_ = std::move(other.link_);
      transport_ = std::exchange(other.transport_, nullptr);
    }
    return *this;
  }
  ~End() { release(); }

  bool valid() const { return transport_ != nullptr; }
  LineTransport* transport() const { return transport_; }
  const std::shared_ptr<Link>& link() const { return link_; }

  ChannelAddress address() const
    requires(side == Side::server)
  {
    return ChannelAddress(link_);
  }
  // For whoever watches the run from another thread; each keeps the link
  // alive while it is held. Empty for an invalid end.
  std::shared_ptr<const std::atomic<std::uint64_t>> replies() const
    requires(side == Side::server)
  {
    return valid() ? std::shared_ptr<const std::atomic<std::uint64_t>>(link_, &link_->replies)
                   : nullptr;
  }
  std::shared_ptr<std::atomic<bool>> own_processors() const
    requires(side == Side::server)
  {
    return valid() ? std::shared_ptr<std::atomic<bool>>(link_, &link_->own_processors) : nullptr;
  }

  void release() {
    if (transport_ == nullptr) return;
    if constexpr (side == Side::server) {
      transport_->server_close();
    } else {
      transport_->client_close();
    }
    transport_ = nullptr;
    link_.reset();
  }

 private:
  std::shared_ptr<Link> link_;
  // The link's transport, kept here: the per-line calls then read nothing
  // of the shared state.
  LineTransport* transport_ = nullptr;
};

using ServerEnd = End<Side::server>;
using ClientEnd = End<Side::client>;

// Makes a transport other than the mailbox; null when the system refuses.
using TransportMaker = std::unique_ptr<LineTransport> (*)();

// Server side, main thread. Over the mailbox, or over |transport| (the
// benchmark compares others); an invalid end when the system refuses, and
// std::bad_alloc when memory runs out.
ServerEnd create_server_end();
ServerEnd create_server_end(std::unique_ptr<LineTransport> transport);
// Returns at once for a client that connected before the call. False when
// the server end is not open or the client end closed before it connected.
bool wait_for_client(ServerEnd& server);
// Reads one message into |buffer| (at least max_message_length bytes).
// Returns its length, 1 to 47, or 0 when the client end is gone.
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
