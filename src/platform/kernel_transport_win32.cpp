#include "platform/kernel_transport.h"

#include <windows.h>

#include <atomic>
#include <new>

namespace platform {
namespace {

// Sent once by the client when it connects, so that the server can wait for
// the connection on the stream itself; the server consumes it before the
// first message.
constexpr char hello_byte = 'c';

bool write_all(HANDLE pipe, const char* bytes, std::size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!WriteFile(pipe, bytes, static_cast<DWORD>(length), &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

// The count read, or 0 once the writing end is closed or on an error. An
// anonymous pipe is a byte stream: the read returns what is there, at most
// |capacity|, as soon as there is something.
std::size_t read_some(HANDLE pipe, char* buffer, std::size_t capacity) {
  DWORD received = 0;
  if (!ReadFile(pipe, buffer, static_cast<DWORD>(capacity), &received, nullptr)) return 0;
  return received;
}

void close_pipe(HANDLE& pipe) {
  if (pipe == nullptr) return;
  CloseHandle(pipe);
  pipe = nullptr;
}

// Two anonymous pipes, one each way. They have no name and are not
// inherited, so no other process can reach them.
class PipePairTransport final : public LineTransport {
 public:
  PipePairTransport(HANDLE message_read, HANDLE message_write, HANDLE reply_read,
                    HANDLE reply_write)
      : message_read_(message_read),
        message_write_(message_write),
        reply_read_(reply_read),
        reply_write_(reply_write) {}
  ~PipePairTransport() override {
    client_close();
    server_close();
  }
  PipePairTransport(const PipePairTransport&) = delete;
  PipePairTransport& operator=(const PipePairTransport&) = delete;

  bool client_connect() override {
    if (client_claimed_.exchange(true, std::memory_order_acq_rel)) return false;
    client_connected_ = message_write_ != nullptr && write_all(message_write_, &hello_byte, 1);
    return client_connected_;
  }

  bool client_write(const char* bytes, std::size_t length) override {
    return client_connected_ && message_write_ != nullptr &&
           length <= transport_message_capacity && write_all(message_write_, bytes, length);
  }

  int client_read_reply() override {
    char byte = 0;
    if (reply_read_ == nullptr || read_some(reply_read_, &byte, 1) != 1) return -1;
    return static_cast<unsigned char>(byte);
  }

  // Each side closes its reading end first: the peer wakes only when the
  // writing end goes, and must then find its own writes refused, as with one
  // stream closed in both directions at once.
  void client_close() override {
    close_pipe(reply_read_);
    close_pipe(message_write_);
  }

  bool server_wait_for_client() override {
    if (client_seen_) return true;
    char byte = 0;
    if (message_read_ == nullptr || read_some(message_read_, &byte, 1) != 1) return false;
    client_seen_ = true;
    return true;
  }

  std::size_t server_read(char* buffer, std::size_t capacity) override {
    if (!server_wait_for_client()) return 0;
    return read_some(message_read_, buffer, capacity);
  }

  bool server_write_reply(char byte) override {
    return reply_write_ != nullptr && write_all(reply_write_, &byte, 1);
  }

  void server_close() override {
    close_pipe(message_read_);
    close_pipe(reply_write_);
  }

 private:
  // Each handle is used and closed by its own side's thread only.
  HANDLE message_read_;   // server
  HANDLE message_write_;  // client
  HANDLE reply_read_;     // client
  HANDLE reply_write_;    // server
  std::atomic<bool> client_claimed_{false};
  bool client_connected_ = false;  // client side
  bool client_seen_ = false;       // server side
};

}  // namespace

std::unique_ptr<LineTransport> make_kernel_transport() {
  HANDLE message_read = nullptr, message_write = nullptr;
  HANDLE reply_read = nullptr, reply_write = nullptr;
  if (!CreatePipe(&message_read, &message_write, nullptr, 0)) return nullptr;
  if (!CreatePipe(&reply_read, &reply_write, nullptr, 0)) {
    CloseHandle(message_read);
    CloseHandle(message_write);
    return nullptr;
  }
  auto* transport = new (std::nothrow)
      PipePairTransport(message_read, message_write, reply_read, reply_write);
  if (transport == nullptr) {
    for (HANDLE pipe : {message_read, message_write, reply_read, reply_write}) CloseHandle(pipe);
  }
  return std::unique_ptr<LineTransport>(transport);
}

}  // namespace platform
