/*
 * Drives the receive loop over a real channel, with a small lambda on a second thread standing in
 * for the generator. The fixture opens a file in a temporary directory, lets the loop run to its
 * end, closes the server end and joins the thread. The tests then look at the result, the replies
 * the client got, the file, the digest and what the view recorded.
 */
#include "front/jobs/receive_loop.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sha256.h"
#include "test_support.h"

namespace front {
namespace {

// Records what the driver shows, as the form would.
class RecordingView final : public GenerationView {
 public:
  void on_progress(int column, const char* text, int length) override {
    progress.emplace_back(std::to_string(column) + ":" + std::string(text, length));
  }
  bool on_echo(std::uint64_t line_count, const char* echo) override {
    echoes.emplace_back(echo, channel::max_message_length);
    // Lines count from 1, so the default stop_after of 0 matches no line and the run goes on to
    // its end.
    return line_count != stop_after;
  }
  void on_end_marker(int column) override { end_column = column; }

  std::vector<std::string> progress;
  std::vector<std::string> echoes;
  int end_column = -1;
  std::uint64_t stop_after = 0;
};

// The file, view, summary and digest are members, so that a test can set them up before run() and
// examine them after it.
class ReceiveLoop : public ::testing::Test {
 protected:
  // Runs |generator| on its own thread against the loop; returns the result.
  ReceiveResult run(std::function<void(channel::ClientEnd&)> generator) {
    channel::ServerEnd server = channel::create_server_end();
    std::thread thread([&generator, address = server.address()] {
      channel::ClientEnd client = channel::open_client_end(address);
      generator(client);
      // Closing the client end is what lets the loop finish when the lambda returns without having
      // sent an end marker.
      channel::close_client_end(client);
    });
    // These are EXPECT and not ASSERT because a fatal assertion needs a function returning void,
    // and an early return would leave the thread unjoined.
    EXPECT_TRUE(channel::wait_for_client(server));
    EXPECT_TRUE(file.open(dir.file("out.g")));
    ReceiveResult result = receive_lines(server, file, view, &summary, &digest);
    // Must come before the join: a client still sending after the loop has returned gets its
    // failure from this close, and its thread can then end.
    channel::close_server_end(server);
    thread.join();
    return result;
  }

  test_support::TempDir dir;
  platform::OutputFile file;
  RecordingView view;
  summary::PrintSummary summary;
  test_support::Sha256 digest;
};

TEST_F(ReceiveLoop, WritesLinesUnchangedAndEchoesThemPadded) {
  std::vector<int> replies;
  ReceiveResult result = run([&](channel::ClientEnd& client) {
    replies.push_back(channel::send_line(client, "G90\n"));
    replies.push_back(channel::send_line(client, "G1 F600 X-70.000 Y72.000 Z200.000\n"));
    replies.push_back(channel::send_line(client, "G28\n"));
    replies.push_back(channel::send_line(client, channel::end_marker));
  });
  EXPECT_EQ(result.outcome, ReceiveOutcome::end_marker);
  EXPECT_EQ(result.line_count, 3u);
  EXPECT_EQ(replies, (std::vector<int>{1, 1, 1, 1}));
  ASSERT_TRUE(file.commit());
  std::string written = test_support::read_file(dir.file("out.g"));
  EXPECT_EQ(written, "G90\nG1 F600 X-70.000 Y72.000 Z200.000\nG28\n");
  // The summary read the lines as they were written, the end marker not.
  summary::PrintFigures figures = summary.finish();
  EXPECT_EQ(figures.lines, 3u);
  EXPECT_EQ(figures.bytes, written.size());
  EXPECT_GT(figures.seconds, 40.0);  // 200 mm of Z at 5 mm/s
  ASSERT_EQ(view.echoes.size(), 3u);
  // A shorter line clears what the longer one left.
  EXPECT_EQ(view.echoes[2], std::string("G28").append(44, ' '));
  EXPECT_EQ(view.progress, std::vector<std::string>{"0:  1 %"});
  EXPECT_EQ(view.end_column, 1);
}

TEST_F(ReceiveLoop, DigestsTheBytesAsTheyAreWritten) {
  run([&](channel::ClientEnd& client) {
    channel::send_line(client, "G90\n");
    channel::send_line(client, "G1 F600 X-70.000 Y72.000 Z200.000\n");
    channel::send_line(client, "G28\n");
    channel::send_line(client, channel::end_marker);
  });
  // sha256sum of the three lines.
  EXPECT_EQ(digest.hex_digest(),
            "400911daf5139472d9e06e4652303c0770f98d9cf4f1dba87448f1fbc0500bbc");
}

TEST_F(ReceiveLoop, GeneratorGoneBeforeTheEndMarkerIsAFailure) {
  ReceiveResult result = run([](channel::ClientEnd& client) {
    channel::send_line(client, "G90\n");
  });
  EXPECT_EQ(result.outcome, ReceiveOutcome::channel_gone);
  EXPECT_EQ(result.line_count, 1u);
  // The initial -1 remains because on_end_marker was not called.
  EXPECT_EQ(view.end_column, -1);
}

TEST_F(ReceiveLoop, ViewCanStopTheRun) {
  view.stop_after = 2;
  std::vector<int> replies;
  ReceiveResult result = run([&](channel::ClientEnd& client) {
    for (int i = 0; i < 5; ++i) replies.push_back(channel::send_line(client, "G90\n"));
  });
  EXPECT_EQ(result.outcome, ReceiveOutcome::stopped);
  EXPECT_EQ(result.line_count, 2u);
  // The generator learns at once that nobody takes its lines any more.
  EXPECT_EQ(replies, (std::vector<int>{1, 1, -1, -1, -1}));
}

}  // namespace
}  // namespace front
