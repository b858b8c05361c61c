#include "channel/line_channel.h"

#include <cstring>

namespace channel {

static_assert(max_message_length == platform::transport_message_capacity);

ServerEnd& ServerEnd::operator=(ServerEnd&& other) noexcept {
  if (this != &other) {
    release();
    link_ = std::move(other.link_);
  }
  return *this;
}

ServerEnd::~ServerEnd() { release(); }

void ServerEnd::release() {
  if (link_ == nullptr) return;
  link_->server_close();
  link_.reset();
}

ClientEnd& ClientEnd::operator=(ClientEnd&& other) noexcept {
  if (this != &other) {
    release();
    link_ = std::move(other.link_);
  }
  return *this;
}

ClientEnd::~ClientEnd() { release(); }

void ClientEnd::release() {
  if (link_ == nullptr) return;
  link_->client_close();
  link_.reset();
}

ServerEnd create_server_end(platform::TransportKind kind) {
  std::unique_ptr<platform::LineTransport> link = platform::create_line_transport(kind);
  if (link == nullptr) return ServerEnd();
  return ServerEnd(std::shared_ptr<platform::LineTransport>(std::move(link)));
}

bool wait_for_client(ServerEnd& server) {
  return server.valid() && server.link()->server_wait_for_client();
}

std::size_t receive_message(ServerEnd& server, char* buffer) {
  if (!server.valid()) return 0;
  return server.link()->server_read(buffer, max_message_length);
}

bool is_end_marker(const char* buffer) {
  return std::memcmp(buffer, end_marker, sizeof end_marker - 1) == 0;
}

bool send_reply(ServerEnd& server) {
  return server.valid() && server.link()->server_write_reply(reply_byte);
}

void close_server_end(ServerEnd& server) { server.release(); }

ClientEnd open_client_end(const ChannelAddress& address) {
  if (address.link() == nullptr || !address.link()->client_connect()) return ClientEnd();
  return ClientEnd(address.link());
}

int send_line(ClientEnd& client, const char* text, std::size_t length) {
  // A longer message would be split over several reads and answered more
  // than once, and the replies would no longer pair with the lines; an empty
  // one would never be answered at all.
  if (!client.valid() || length == 0 || length > max_message_length) return -1;
  platform::LineTransport& link = *client.link();
  if (!link.client_write(text, length)) return -1;
  return link.client_read_reply() == reply_byte ? 1 : -1;
}

int send_line(ClientEnd& client, const char* text) {
  return send_line(client, text, std::strlen(text));
}

void close_client_end(ClientEnd& client) { client.release(); }

}  // namespace channel
