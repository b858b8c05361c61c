#include "channel/line_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "channel/mailbox_transport.h"

namespace channel {
namespace {

using namespace std::chrono_literals;

struct ChannelCase {
  const char* name;
  std::function<ServerEnd()> make;
  // Long enough to catch a lost wake-up or a reordering.
  int stress_exchanges;
};

// Names the case in test listings (instead of its bytes, which change per run).
void PrintTo(const ChannelCase& c, std::ostream* out) { *out << c.name; }

// Outlives every mailbox made with it.
const std::atomic<bool> shared_processors{false};

const ChannelCase channel_cases[] = {
    {"mailbox", [] { return create_server_end(); }, 200000},
    // Goes to sleep at once, so every wait takes the blocking path.
    {"mailbox_without_spin",
     [] { return create_server_end(make_mailbox_transport(shared_processors, 0ns)); },
     200000},
};

// One read into a buffer filled with spaces, as the driver does it.
struct Received {
  std::size_t length = 0;
  char buffer[max_message_length];
  std::string text() const { return std::string(buffer, length); }
  bool rest_untouched() const {
    for (std::size_t i = length; i < max_message_length; ++i) {
      if (buffer[i] != ' ') return false;
    }
    return true;
  }
};

// Runs |body| as the generator on a thread of its own. If the test leaves
// early, the destructor closes the server end so that the generator cannot
// stay blocked; the body's ClientEnd closes its end when it goes.
class GeneratorThread {
 public:
  GeneratorThread(ServerEnd& server, std::function<void()> body)
      : server_(server), thread_(std::move(body)) {}
  ~GeneratorThread() {
    if (thread_.joinable()) {
      close_server_end(server_);
      thread_.join();
    }
  }
  void join() { thread_.join(); }

 private:
  ServerEnd& server_;
  std::thread thread_;
};

class LineChannelTest : public testing::TestWithParam<ChannelCase> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(renew()); }

  // A fresh channel, for tests that go through several.
  void renew() {
    server_ = GetParam().make();
    ASSERT_TRUE(server_.valid());
    address_ = server_.address();
  }

  Received receive() {
    Received received;
    std::memset(received.buffer, ' ', sizeof received.buffer);
    received.length = receive_message(server_, received.buffer);
    return received;
  }

  // Returns once the other thread blocks in a wait on the channel.
  void await_other_thread_blocked() const {
    while (!mailbox_has_sleeper(*address_.link()->transport)) std::this_thread::yield();
  }

  ServerEnd server_;
  ChannelAddress address_;  // outlives server_ within a test
};

std::string line_of_length(std::size_t length) {
  std::string line(length, '0');
  line.front() = 'G';
  line.back() = '\n';
  return line;
}

TEST_P(LineChannelTest, LinesArriveWholeInOrderAndUnchanged) {
  const std::string lines[] = {
      "G90\n",
      "G1 F600 X-70.000 Y72.000 Z0.300\n",
      line_of_length(max_message_length),
      "G",
      std::string("M1\0X\n", 5),  // a zero byte is data like any other
  };
  GeneratorThread generator(server_, [&] {
    ClientEnd client = open_client_end(address_);
    ASSERT_TRUE(client.valid());
    for (const std::string& line : lines) {
      EXPECT_EQ(send_line(client, line.data(), line.size()), 1) << line;
    }
  });
  ASSERT_TRUE(wait_for_client(server_));
  for (const std::string& line : lines) {
    const Received received = receive();
    EXPECT_EQ(received.text(), line);
    EXPECT_TRUE(received.rest_untouched()) << line;
    ASSERT_TRUE(send_reply(server_));
  }
  generator.join();
  EXPECT_EQ(receive().length, 0u);
}

// The driver closes right after answering the end marker, as it does at the
// end of a run; the generator must still see its reply.
TEST_P(LineChannelTest, EndMarkerIsAnsweredEvenWhenTheServerClosesAtOnce) {
  int result = 0;
  GeneratorThread generator(server_, [&] {
    ClientEnd client = open_client_end(address_);
    result = send_line(client, end_marker);
  });
  ASSERT_TRUE(wait_for_client(server_));
  const Received received = receive();
  ASSERT_EQ(received.length, 5u);
  EXPECT_TRUE(is_end_marker(received.buffer));
  EXPECT_TRUE(send_reply(server_));
  close_server_end(server_);
  generator.join();
  EXPECT_EQ(result, 1);
}

TEST(IsEndMarker, ComparesFiveCountedBytesOfASpaceFilledBuffer) {
  const struct {
    const char* message;
    bool expected;
  } cases[] = {
      {"-EOT-", true}, {"-EOT", false}, {"-EO", false},
      {"-eot-", false}, {"G28\n", false}, {"", false},
  };
  for (const auto& c : cases) {
    char buffer[max_message_length];
    std::memset(buffer, ' ', sizeof buffer);
    std::memcpy(buffer, c.message, std::strlen(c.message));
    EXPECT_EQ(is_end_marker(buffer), c.expected) << '"' << c.message << '"';
  }
}

TEST_P(LineChannelTest, SendLineAcceptsOnlyTheDashReply) {
  const struct {
    char reply;
    int expected;
  } cases[] = {{'-', 1}, {'+', -1}, {'\0', -1}, {'\xff', -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.reply)));
    ASSERT_NO_FATAL_FAILURE(renew());
    int result = 0;
    GeneratorThread generator(server_, [&] {
      ClientEnd client = open_client_end(address_);
      result = send_line(client, "G28\n");
    });
    ASSERT_TRUE(wait_for_client(server_));
    ASSERT_EQ(receive().text(), "G28\n");
    ASSERT_TRUE(server_.transport()->server_write_reply(c.reply));
    generator.join();
    EXPECT_EQ(result, c.expected);
  }
}

TEST_P(LineChannelTest, ClientOpenedBeforeTheWaitIsAcceptedAndIsTheOnlyOne) {
  ClientEnd client = open_client_end(address_);
  ASSERT_TRUE(client.valid());
  EXPECT_TRUE(wait_for_client(server_));
  EXPECT_FALSE(open_client_end(address_).valid());
}

TEST_P(LineChannelTest, RefusesMessagesThatDoNotFitAndSendsNothing) {
  GeneratorThread generator(server_, [&] {
    ClientEnd client = open_client_end(address_);
    const std::string too_long = line_of_length(max_message_length + 1);
    EXPECT_EQ(send_line(client, too_long.data(), too_long.size()), -1);
    EXPECT_EQ(send_line(client, too_long.c_str()), -1);
    EXPECT_EQ(send_line(client, ""), -1);
    EXPECT_EQ(send_line(client, "G28\n"), 1);
  });
  ASSERT_TRUE(wait_for_client(server_));
  EXPECT_EQ(receive().text(), "G28\n");
  ASSERT_TRUE(send_reply(server_));
  generator.join();
}

// The server end goes while the generator waits, asleep, for its reply.
TEST_P(LineChannelTest, ServerEndGoneEndsTheGeneratorsWait) {
  const struct {
    const char* name;
    std::function<void(ServerEnd&)> end;
  } cases[] = {
      {"closed", [](ServerEnd& server) { close_server_end(server); }},
      {"destroyed", [](ServerEnd& server) { ServerEnd doomed = std::move(server); }},
      {"replaced", [](ServerEnd& server) { server = ServerEnd(); }},
      {"released", [](ServerEnd& server) { server.release(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(renew());
    int first = 0;
    int second = 0;
    GeneratorThread generator(server_, [&] {
      ClientEnd client = open_client_end(address_);
      first = send_line(client, "G28\n");
      second = send_line(client, "G90\n");
    });
    ASSERT_TRUE(wait_for_client(server_));
    ASSERT_EQ(receive().text(), "G28\n");
    await_other_thread_blocked();
    c.end(server_);
    generator.join();
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);
    EXPECT_FALSE(open_client_end(address_).valid());
  }
}

// The client end goes while the driver waits, asleep, for the next message.
TEST_P(LineChannelTest, ClientEndGoneEndsTheDriversWait) {
  const struct {
    const char* name;
    std::function<void(ClientEnd&)> end;
  } cases[] = {
      {"closed", [](ClientEnd& client) { close_client_end(client); }},
      {"destroyed", [](ClientEnd& client) { ClientEnd doomed = std::move(client); }},
      {"replaced", [](ClientEnd& client) { client = ClientEnd(); }},
      {"released", [](ClientEnd& client) { client.release(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(renew());
    GeneratorThread generator(server_, [&] {
      ClientEnd client = open_client_end(address_);
      ASSERT_EQ(send_line(client, "G28\n"), 1);
      await_other_thread_blocked();
      c.end(client);
      EXPECT_EQ(send_line(client, "G90\n"), -1);
    });
    ASSERT_TRUE(wait_for_client(server_));
    ASSERT_EQ(receive().text(), "G28\n");
    ASSERT_TRUE(send_reply(server_));
    EXPECT_EQ(receive().length, 0u);
    EXPECT_FALSE(send_reply(server_));
    generator.join();
  }
}

TEST_P(LineChannelTest, AClosedOrMissingEndFailsAtOnce) {
  ClientEnd missing;
  EXPECT_EQ(send_line(missing, "G28\n"), -1);
  close_server_end(server_);
  EXPECT_FALSE(server_.valid());
  EXPECT_FALSE(open_client_end(address_).valid());
  EXPECT_FALSE(wait_for_client(server_));
  Received received = receive();
  EXPECT_EQ(received.length, 0u);
  EXPECT_FALSE(send_reply(server_));
}

// The thread placement's watcher may still read the count, and clear the
// flag, after the driver has closed its end and the generator has gone.
TEST_P(LineChannelTest, PaceAndSpinSignalOutliveBothEnds) {
  const auto replies = server_.replies();
  const auto own_processors = server_.own_processors();
  ASSERT_NE(replies, nullptr);
  ASSERT_NE(own_processors, nullptr);
  close_server_end(server_);
  address_ = ChannelAddress();
  EXPECT_EQ(replies->load(), 0u);
  own_processors->store(false);
  EXPECT_EQ(server_.replies(), nullptr);
}

TEST_P(LineChannelTest, LockStepStressKeepsEveryLineInOrder) {
  const int line_count = GetParam().stress_exchanges;
  GeneratorThread generator(server_, [&] {
    ClientEnd client = open_client_end(address_);
    for (int i = 0; i < line_count; ++i) {
      const std::string line = "G1 X" + std::to_string(i) + "\n";
      ASSERT_EQ(send_line(client, line.data(), line.size()), 1) << "line " << i;
    }
    EXPECT_EQ(send_line(client, end_marker), 1);
  });
  ASSERT_TRUE(wait_for_client(server_));
  for (int i = 0; i < line_count; ++i) {
    ASSERT_EQ(receive().text(), "G1 X" + std::to_string(i) + "\n");
    ASSERT_TRUE(send_reply(server_));
  }
  const Received last = receive();
  EXPECT_TRUE(is_end_marker(last.buffer));
  EXPECT_TRUE(send_reply(server_));
  generator.join();
  // The thread placement reads the run's pace from this count: one per
  // reply given, the end marker's too, and none for a reply refused.
  const auto replies = server_.replies();
  EXPECT_EQ(replies->load(), static_cast<std::uint64_t>(line_count) + 1);
  EXPECT_FALSE(send_reply(server_));
  EXPECT_EQ(replies->load(), static_cast<std::uint64_t>(line_count) + 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineChannelTest, testing::ValuesIn(channel_cases),
                         [](const testing::TestParamInfo<ChannelCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace channel
