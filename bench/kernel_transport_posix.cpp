#include "kernel_transport.h"

#include <atomic>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>


namespace bench {
namespace {

#if defined(MSG_NOSIGNAL)
// A write to a closed peer must fail, not raise SIGPIPE.
constexpr int send_flags = MSG_NOSIGNAL;
#else
constexpr int send_flags = 0;
#endif

// Sent once by the client when it connects, so that the server can wait for
// the connection on the stream itself; the server consumes it before the
// first message.
constexpr char hello_byte = 'c';

bool send_all(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t sent = ::send(fd, bytes, length, send_flags);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

// The count read, or 0 at the end of the stream or on an error.
std::size_t receive_some(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t received = ::recv(fd, buffer, capacity, 0);
    if (received >= 0) return static_cast<std::size_t>(received);
    if (errno != EINTR) return 0;
  }
}

void close_descriptor(int& fd) {
  if (fd < 0) return;
  ::close(fd);
  fd = -1;
}

class KernelTransport final : public channel::LineTransport {
 public:
  KernelTransport(int server_fd, int client_fd) : server_fd_(server_fd), client_fd_(client_fd) {}
  ~KernelTransport() override {
    close_descriptor(server_fd_);
    close_descriptor(client_fd_);
  }
  KernelTransport(const KernelTransport&) = delete;
  KernelTransport& operator=(const KernelTransport&) = delete;

  bool client_connect() override {
    if (client_claimed_.exchange(true, std::memory_order_acq_rel)) return false;
    client_connected_ = client_fd_ >= 0 && send_all(client_fd_, &hello_byte, 1);
    return client_connected_;
  }

  bool client_write(const char* bytes, std::size_t length) override {
    return client_connected_ && client_fd_ >= 0 && length <= channel::max_message_length &&
           send_all(client_fd_, bytes, length);
  }

  int client_read_reply() override {
    char byte = 0;
    if (client_fd_ < 0 || receive_some(client_fd_, &byte, 1) != 1) return -1;
    return static_cast<unsigned char>(byte);
  }

  void client_close() override { close_descriptor(client_fd_); }

  bool server_wait_for_client() override {
    if (client_seen_) return true;
    char byte = 0;
    if (server_fd_ < 0 || receive_some(server_fd_, &byte, 1) != 1) return false;
    client_seen_ = true;
    return true;
  }

  std::size_t server_read(char* buffer, std::size_t capacity) override {
    if (!server_wait_for_client()) return 0;
    return receive_some(server_fd_, buffer, capacity);
  }

  bool server_write_reply(char byte) override {
    return server_fd_ >= 0 && send_all(server_fd_, &byte, 1);
  }

  void server_close() override { close_descriptor(server_fd_); }

 private:
  // Each descriptor is used and closed by its own side's thread only.
  int server_fd_;
  int client_fd_;
  std::atomic<bool> client_claimed_{false};
  bool client_connected_ = false;  // client side
  bool client_seen_ = false;       // server side
};

}  // namespace

std::unique_ptr<channel::LineTransport> make_kernel_transport() {
  int fds[2];
#if defined(SOCK_CLOEXEC)
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return nullptr;
#else
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return nullptr;
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
  auto* transport = new (std::nothrow) KernelTransport(fds[0], fds[1]);
  if (transport == nullptr) {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  return std::unique_ptr<channel::LineTransport>(transport);
}

}  // namespace bench
