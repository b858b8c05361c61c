#include "named_pipe_transport_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "kernel_transport.h"

// The named pipe's own guards. Lock-step, the end marker and closed ends
// are covered for every transport by the "kernel" cases of
// line_transport_test.cpp and line_channel_test.cpp.
namespace bench {
namespace {

const DWORD self = GetCurrentProcessId();
// Process ids are multiples of four: this one is not a process.
const DWORD another_process = self + 2;
const PipePeers this_process_only{self, self};

// A name no other test process uses.
std::string fresh_pipe_name() {
  static std::atomic<int> count{0};
  return std::string(R"(\\.\pipe\visor-test-)") + std::to_string(self) + "-" +
         std::to_string(count.fetch_add(1));
}

// A pipe created by another program that serves any number of instances,
// without FILE_FLAG_FIRST_PIPE_INSTANCE.
class SquattedName {
 public:
  explicit SquattedName(const std::string& name)
      : pipe_(CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                               PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr)) {}
  ~SquattedName() { release(); }
  SquattedName(const SquattedName&) = delete;
  SquattedName& operator=(const SquattedName&) = delete;
  bool valid() const { return pipe_ != INVALID_HANDLE_VALUE; }
  void release() {
    if (valid()) CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE pipe_;
};

// Runs |command_line| in a process of its own and returns its exit code, or
// -1 when it could not start or did not end within a minute.
long run_process(std::string command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process.hProcess, &code)) {
    TerminateProcess(process.hProcess, 1);
    code = static_cast<DWORD>(-1);
  }
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

TEST(NamedPipeTransport, NameAlreadyServedIsRefused) {
  const std::string name = fresh_pipe_name();
  {
    SCOPED_TRACE("served by another channel of ours");
    auto first = make_named_pipe_transport(name, this_process_only);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(make_named_pipe_transport(name, this_process_only), nullptr);
  }
  {
    SCOPED_TRACE("created first by another program, with room for more instances");
    SquattedName squatter(name);
    ASSERT_TRUE(squatter.valid());
    EXPECT_EQ(make_named_pipe_transport(name, this_process_only), nullptr);
    squatter.release();
    EXPECT_NE(make_named_pipe_transport(name, this_process_only), nullptr);
  }
}

TEST(NamedPipeTransport, EndOfAnotherProcessIsRefusedAndNoLinePasses) {
  const struct {
    const char* name;
    PipePeers peers;
    bool client_connects;  // the client's own check passes
  } cases[] = {
      {"client of another process", {another_process, self}, true},
      {"server of another process", {self, another_process}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = make_named_pipe_transport(fresh_pipe_name(), c.peers);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->client_connect(), c.client_connects);
    link->client_write("G28\n", 4);
    EXPECT_FALSE(link->server_wait_for_client());
    char buffer[channel::max_message_length];
    EXPECT_EQ(link->server_read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(link->server_write_reply('-'));
    EXPECT_FALSE(link->client_write("G90\n", 4));
    EXPECT_EQ(link->client_read_reply(), -1);
  }
}

// Another program that knows the protocol writes a line into the pipe
// before our generator opens it.
TEST(NamedPipeTransport, LineInjectedByAnotherProgramIsRefused) {
  const std::string name = fresh_pipe_name();
  auto link = make_named_pipe_transport(name, this_process_only);
  ASSERT_NE(link, nullptr);
  const std::string hello_and_line = pipe_hello_byte + std::string("G1 Z99");
  ASSERT_EQ(run_process("cmd.exe /c echo " + hello_and_line + "> " + name), 0);
  EXPECT_FALSE(link->server_wait_for_client());
  char buffer[channel::max_message_length];
  EXPECT_EQ(link->server_read(buffer, sizeof buffer), 0u);
  EXPECT_FALSE(link->client_connect());
}

// The program's channel has its well-known name, and fails when another
// program serves that name already.
TEST(KernelTransport, FailsWhenAnotherProgramServesTheName) {
  SquattedName squatter(channel_pipe_name);
  ASSERT_TRUE(squatter.valid());
  EXPECT_EQ(make_kernel_transport(), nullptr);
  squatter.release();
  auto channel = make_kernel_transport();
  ASSERT_NE(channel, nullptr);
  // While it is open, another program cannot take the name over.
  EXPECT_FALSE(SquattedName(channel_pipe_name).valid());
}

}  // namespace
}  // namespace bench
