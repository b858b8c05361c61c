#include "channel/line_channel.h"

#include <cstring>
#include <new>

#include "channel/mailbox_transport.h"

namespace channel {

// Only memory can fail in making the link, and running out of it throws, so
// that it is said as such rather than as a channel the system refused.
ServerEnd create_server_end() {
  auto link = std::make_shared<Link>();
  link->transport = make_mailbox_transport(link->own_processors);
  if (link->transport == nullptr) return ServerEnd();
  return ServerEnd(std::move(link));
}

ServerEnd create_server_end(std::unique_ptr<LineTransport> transport) {
  if (transport == nullptr) return ServerEnd();
  auto link = std::make_shared<Link>();
  link->transport = std::move(transport);
  return ServerEnd(std::move(link));
}

bool wait_for_client(ServerEnd& server) {
  return server.valid() && server.transport()->server_wait_for_client();
}

std::size_t receive_message(ServerEnd& server, char* buffer) {
  if (!server.valid()) return 0;
  return server.transport()->server_read(buffer, max_message_length);
}

bool is_end_marker(const char* buffer) {
  return std::memcmp(buffer, end_marker, sizeof end_marker - 1) == 0;
}

bool send_reply(ServerEnd& server) {
  if (!server.valid() || !server.transport()->server_write_reply(reply_byte)) return false;
  // Once per line, so inline; only this thread counts, so a plain store does.
  std::atomic<std::uint64_t>& replies = server.link()->replies;
  replies.store(replies.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  return true;
}

void close_server_end(ServerEnd& server) { server.release(); }

ClientEnd open_client_end(const ChannelAddress& address) {
  if (address.link() == nullptr || !address.link()->transport->client_connect()) {
    return ClientEnd();
  }
  return ClientEnd(address.link());
}

int send_line(ClientEnd& client, const char* text, std::size_t length) {
  // A longer message would be split over several reads and answered more
  // than once, and the replies would no longer pair with the lines; an empty
  // one would never be answered at all.
  if (!client.valid() || length == 0 || length > max_message_length) return -1;
  LineTransport& transport = *client.transport();
  if (!transport.client_write(text, length)) return -1;
  return transport.client_read_reply() == reply_byte ? 1 : -1;
}

int send_line(ClientEnd& client, const char* text) {
  return send_line(client, text, std::strlen(text));
}

void close_client_end(ClientEnd& client) { client.release(); }

}  // namespace channel
