#include "named_pipe_transport_win32.h"

#include <windows.h>

#include <atomic>
#include <new>
#include <utility>


namespace bench {
namespace {

// Lines are at most 47 bytes and at most one is in the pipe at a time.
constexpr DWORD pipe_buffer_size = 255;

// The client lets the server identify it, never act as it.
constexpr DWORD client_open_flags = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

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

// The count read, or 0 once the other end is gone or on an error. The pipe
// is a byte stream: the read returns what is there, at most |capacity|, as
// soon as there is something.
std::size_t read_some(HANDLE pipe, char* buffer, std::size_t capacity) {
  DWORD received = 0;
  if (!ReadFile(pipe, buffer, static_cast<DWORD>(capacity), &received, nullptr)) return 0;
  return received;
}

void close_handle(HANDLE& handle) {
  if (handle == nullptr) return;
  CloseHandle(handle);
  handle = nullptr;
}

HANDLE open_client_handle(const std::string& name) {
  HANDLE pipe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, client_open_flags, nullptr);
  return pipe == INVALID_HANDLE_VALUE ? nullptr : pipe;
}

// FILE_FLAG_FIRST_PIPE_INSTANCE should make the creation fail when another
// program created the name first, but wine lets the new instance join that
// program's pipe: check that ours is its only instance and the only one it
// can ever have, so that no client can reach another server by our name.
bool is_sole_instance(HANDLE server) {
  DWORD max_instances = 0;
  DWORD current_instances = 0;
  return GetNamedPipeInfo(server, nullptr, nullptr, nullptr, &max_instances) &&
         max_instances == 1 &&
         GetNamedPipeHandleStateA(server, nullptr, &current_instances, nullptr, nullptr,
                                  nullptr, 0) &&
         current_instances == 1;
}

class NamedPipeTransport final : public channel::LineTransport {
 public:
  NamedPipeTransport(std::string name, HANDLE server, PipePeers peers,
                     std::function<void()> on_destroyed)
      : name_(std::move(name)),
        peers_(peers),
        on_destroyed_(std::move(on_destroyed)),
        server_(server) {}
  ~NamedPipeTransport() override {
    // Nobody waits any more: no wake-up.
    close_handle(server_);
    close_handle(client_);
    if (on_destroyed_) on_destroyed_();
  }
  NamedPipeTransport(const NamedPipeTransport&) = delete;
  NamedPipeTransport& operator=(const NamedPipeTransport&) = delete;

  bool client_connect() override {
    if (client_claimed_.exchange(true, std::memory_order_acq_rel)) return false;
    client_ = open_client_handle(name_);
    if (client_ == nullptr) return false;
    client_opened_ = true;
    // A server of another process would get the lines, and our own server
    // would wait for a client that never comes: close, which wakes it.
    ULONG server_process = 0;
    if (!GetNamedPipeServerProcessId(client_, &server_process) ||
        server_process != peers_.server_process || !write_all(client_, &pipe_hello_byte, 1)) {
      close_handle(client_);
      return false;
    }
    return true;
  }

  bool client_write(const char* bytes, std::size_t length) override {
    return client_ != nullptr && length <= channel::max_message_length &&
           write_all(client_, bytes, length);
  }

  int client_read_reply() override {
    char byte = 0;
    if (client_ == nullptr || read_some(client_, &byte, 1) != 1) return -1;
    return static_cast<unsigned char>(byte);
  }

  void client_close() override {
    if (!client_opened_) {
      client_opened_ = true;
      wake_waiting_server();
    }
    close_handle(client_);
  }

  bool server_wait_for_client() override {
    if (client_seen_) return true;
    if (server_ == nullptr) return false;
    if (accept_client()) {
      client_seen_ = true;
      return true;
    }
    // Whatever a refused client wrote is dropped with its connection, and
    // the channel is over: no other client can open the name afterwards.
    DisconnectNamedPipe(server_);
    close_handle(server_);
    return false;
  }

  std::size_t server_read(char* buffer, std::size_t capacity) override {
    if (!server_wait_for_client()) return 0;
    return read_some(server_, buffer, capacity);
  }

  bool server_write_reply(char byte) override {
    return server_ != nullptr && write_all(server_, &byte, 1);
  }

  // Only the handle: disconnecting would drop the last reply unread, and the
  // generator waits for the reply to the end marker after we close.
  void server_close() override { close_handle(server_); }

 private:
  bool accept_client() {
    if (!ConnectNamedPipe(server_, nullptr)) {
      // Connected before the wait; or connected, wrote and gone already,
      // with its bytes still there to read.
      const DWORD error = GetLastError();
      if (error != ERROR_PIPE_CONNECTED && error != ERROR_NO_DATA) return false;
    }
    // Any program of this user may open the pipe: only our generator
    // thread may put lines into the file.
    ULONG client_process = 0;
    if (!GetNamedPipeClientProcessId(server_, &client_process) ||
        client_process != peers_.client_process) {
      return false;
    }
    // A client of ours that only opened the pipe to wake this wait closes
    // without it.
    char byte = 0;
    return read_some(server_, &byte, 1) == 1 && byte == pipe_hello_byte;
  }

  // ConnectNamedPipe ends only when a client opens the pipe. A client that
  // gives up before it connected opens it and closes it at once, without
  // the hello byte, so that the server's wait ends and fails.
  void wake_waiting_server() const {
    HANDLE pipe = open_client_handle(name_);
    if (pipe != nullptr) CloseHandle(pipe);
  }

  const std::string name_;
  const PipePeers peers_;
  std::function<void()> on_destroyed_;
  // Each handle is used and closed by its own side's thread only.
  HANDLE server_;
  HANDLE client_ = nullptr;
  std::atomic<bool> client_claimed_{false};
  bool client_opened_ = false;  // client side
  bool client_seen_ = false;    // server side
};

}  // namespace

std::unique_ptr<channel::LineTransport> make_named_pipe_transport(const std::string& name,
                                                         PipePeers peers,
                                                         std::function<void()> on_destroyed) {
  // One instance: a second one, which any program of this user could
  // create, would be a server by our name that our client might reach.
  HANDLE server = CreateNamedPipeA(
      name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      1, pipe_buffer_size, pipe_buffer_size, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) return nullptr;
  if (!is_sole_instance(server)) {
    CloseHandle(server);
    return nullptr;
  }
  auto* transport = new (std::nothrow)
      NamedPipeTransport(name, server, peers, std::move(on_destroyed));
  if (transport == nullptr) CloseHandle(server);
  return std::unique_ptr<channel::LineTransport>(transport);
}

}  // namespace bench
