#pragma once

// What every transport of the channel must do, as a table-driven test: a
// test file instantiates LineTransportTest with its own transports.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "channel/line_transport.h"
#include "channel/mailbox_transport.h"

namespace channel {

using namespace std::chrono_literals;

struct TransportCase {
  const char* name;
  std::function<std::unique_ptr<LineTransport>()> make;
  bool is_mailbox;
  // Each kernel exchange costs tens of microseconds; the stress only needs
  // to be long enough to catch a lost wake-up or a reordering.
  int stress_exchanges;
};

// Names the case in test listings (instead of its bytes, which change per run).
inline void PrintTo(const TransportCase& c, std::ostream* out) { *out << c.name; }

// Runs |body| as the client on a thread of its own and closes the client end
// when it returns, after a failed assertion too, so that the server never
// waits for a client that gave up. If the test leaves early, the destructor
// closes the server end so that the client cannot stay blocked either.
class ClientThread {
 public:
  ClientThread(LineTransport& link, std::function<void()> body)
      : link_(link), thread_([this, body = std::move(body)] {
          body();
          link_.client_close();
        }) {}
  ~ClientThread() {
    if (thread_.joinable()) {
      link_.server_close();
      thread_.join();
    }
  }
  void join() { thread_.join(); }

 private:
  LineTransport& link_;
  std::thread thread_;
};

class LineTransportTest : public testing::TestWithParam<TransportCase> {
 protected:
  void SetUp() override {
    link_ = GetParam().make();
    ASSERT_NE(link_, nullptr);
  }

  // Returns once the other thread blocks in a wait on the link: a mailbox
  // shows it; a kernel stream gets time to reach its blocking read (if it
  // has not, the outcome checked is the same).
  void await_other_thread_blocked() const {
    if (GetParam().is_mailbox) {
      while (!mailbox_has_sleeper(*link_)) std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(20ms);
    }
  }

  std::string read_message(std::size_t capacity = max_message_length) {
    char buffer[max_message_length];
    const std::size_t count = link_->server_read(buffer, capacity);
    return std::string(buffer, count);
  }

  bool write(const std::string& text) { return link_->client_write(text.data(), text.size()); }

  std::unique_ptr<LineTransport> link_;
};

TEST_P(LineTransportTest, ClientConnectedBeforeTheWaitIsAcceptedAtOnce) {
  ASSERT_TRUE(link_->client_connect());
  EXPECT_TRUE(link_->server_wait_for_client());
}

TEST_P(LineTransportTest, OnlyOneClientConnects) {
  ASSERT_TRUE(link_->client_connect());
  EXPECT_FALSE(link_->client_connect());
}

TEST_P(LineTransportTest, NoClientConnectsOnceTheServerHasClosed) {
  link_->server_close();
  EXPECT_FALSE(link_->client_connect());
}

TEST_P(LineTransportTest, ClientClosingUnconnectedEndsTheServersWait) {
  ClientThread client(*link_, [&] { await_other_thread_blocked(); });
  EXPECT_FALSE(link_->server_wait_for_client());
  client.join();
}

TEST_P(LineTransportTest, MessageReadInPartsComesOutWholeAndInOrder) {
  const std::string full(max_message_length, 'x');
  std::string message = full;
  message.front() = 'G';
  message.back() = '\n';
  ASSERT_TRUE(link_->client_connect());
  ASSERT_TRUE(write(message));
  ASSERT_TRUE(link_->server_wait_for_client());
  std::string received = read_message(10);
  while (received.size() < message.size()) received += read_message();
  EXPECT_EQ(received, message);
}

TEST_P(LineTransportTest, OversizedWriteIsRefusedAndSendsNothing) {
  ASSERT_TRUE(link_->client_connect());
  EXPECT_FALSE(write(std::string(max_message_length + 1, 'G')));
  ASSERT_TRUE(write("G28\n"));
  ASSERT_TRUE(link_->server_wait_for_client());
  EXPECT_EQ(read_message(), "G28\n");
}

TEST_P(LineTransportTest, MessageWrittenBeforeTheClientClosedIsStillRead) {
  ASSERT_TRUE(link_->client_connect());
  ASSERT_TRUE(write("G28\n"));
  link_->client_close();
  ASSERT_TRUE(link_->server_wait_for_client());
  EXPECT_EQ(read_message(), "G28\n");
  EXPECT_FALSE(link_->server_write_reply('-'));
  EXPECT_EQ(read_message(), "");
}

TEST_P(LineTransportTest, ReplyWrittenBeforeTheServerClosedIsStillRead) {
  ASSERT_TRUE(link_->client_connect());
  ASSERT_TRUE(write("G28\n"));
  ASSERT_TRUE(link_->server_wait_for_client());
  ASSERT_EQ(read_message(), "G28\n");
  ASSERT_TRUE(link_->server_write_reply('-'));
  link_->server_close();
  EXPECT_EQ(link_->client_read_reply(), '-');
  EXPECT_FALSE(write("G90\n"));
  EXPECT_EQ(link_->client_read_reply(), -1);
}

TEST_P(LineTransportTest, ServerClosingEndsTheClientsBlockedReplyWait) {
  ClientThread client(*link_, [&] {
    ASSERT_TRUE(link_->client_connect());
    ASSERT_TRUE(write("G28\n"));
    EXPECT_EQ(link_->client_read_reply(), -1);
  });
  ASSERT_TRUE(link_->server_wait_for_client());
  ASSERT_EQ(read_message(), "G28\n");
  await_other_thread_blocked();
  link_->server_close();
  client.join();
}

TEST_P(LineTransportTest, ClientClosingEndsTheServersBlockedRead) {
  ClientThread client(*link_, [&] {
    ASSERT_TRUE(link_->client_connect());
    await_other_thread_blocked();
  });
  ASSERT_TRUE(link_->server_wait_for_client());
  EXPECT_EQ(read_message(), "");
  client.join();
}

// Every reply byte value comes through, and no message overtakes another.
TEST_P(LineTransportTest, LockStepStress) {
  const int exchanges = GetParam().stress_exchanges;
  ClientThread client(*link_, [&] {
    ASSERT_TRUE(link_->client_connect());
    for (int i = 0; i < exchanges; ++i) {
      ASSERT_TRUE(write("G1 X" + std::to_string(i) + "\n"));
      ASSERT_EQ(link_->client_read_reply(), i % 256) << "exchange " << i;
    }
  });
  ASSERT_TRUE(link_->server_wait_for_client());
  for (int i = 0; i < exchanges; ++i) {
    ASSERT_EQ(read_message(), "G1 X" + std::to_string(i) + "\n");
    ASSERT_TRUE(link_->server_write_reply(static_cast<char>(i % 256)));
  }
  EXPECT_EQ(read_message(), "");
  client.join();
}

}  // namespace channel
