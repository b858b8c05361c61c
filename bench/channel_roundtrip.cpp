// Lock-step round trips of the bare line channel, one run per transport
// named on the command line (the mailbox, or the system's own stream):
//   channel-bench [--count N] [--repeat R] [mailbox] [kernel]
// Prints, per run, the total seconds and nanoseconds per round trip.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "channel/line_channel.h"
#include "kernel_transport.h"
#include "platform/processors/cpu.h"
#include "toolpath/generator.h"

namespace {

// As many round trips as a whole run has lines.
constexpr std::uint64_t default_count = toolpath::program_line_count;
// The size of a typical toolpath line.
constexpr char sample_line[] = "G1 X-12.345 Y6.7\n";

// The count leaves out the end marker, so a complete run has exactly as many exchanges as lines
// asked for.
struct RunResult {
  bool ok = false;
  std::uint64_t exchanges = 0;
  double seconds = 0;
};

// Runs on its own thread against run()'s loop. An early return skips the end marker, so run()
// cannot report success.
void client_main(channel::ChannelAddress address, std::uint64_t count) {
  channel::ClientEnd client = channel::open_client_end(address);
  if (!client.valid()) return;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The size less one drops the terminating zero, so 17 bytes go out, newline included.
    if (channel::send_line(client, sample_line, sizeof sample_line - 1) != 1) return;
  }
  channel::send_line(client, channel::end_marker);
}

// Serves one client to the end marker. The clock starts before the thread does, so thread start
// and connection count in the time, but the join does not.
RunResult run(channel::TransportMaker make, std::uint64_t count) {
  RunResult result;
  channel::ServerEnd server =
      make ? channel::create_server_end(make()) : channel::create_server_end();
  if (!server.valid()) return result;
  const auto start = std::chrono::steady_clock::now();
  std::thread client(client_main, server.address(), count);
  if (channel::wait_for_client(server)) {
    char buffer[channel::max_message_length];
    for (;;) {
      // is_end_marker() gets no length, so bytes left from the message before must not remain
      // behind a shorter one. The blanking is part of the measured time.
      std::memset(buffer, ' ', sizeof buffer);
      if (channel::receive_message(server, buffer) == 0) break;
      const bool end = channel::is_end_marker(buffer);
      // The end marker is answered like a line, and the run counts as ended only once that reply
      // is sent.
      if (!channel::send_reply(server)) break;
      if (end) {
        result.ok = true;
        break;
      }
      ++result.exchanges;
    }
  }
  const auto stop = std::chrono::steady_clock::now();
  // Close before joining: after a failed exchange the client may still be waiting for a reply, and
  // on the socket pair the close ends its read.
  channel::close_server_end(server);
  client.join();
  result.ok = result.ok && result.exchanges == count;
  result.seconds = std::chrono::duration<double>(stop - start).count();
  return result;
}

std::string number(double value, int decimals) {
  char text[64];
  // to_chars writes no terminating zero, so the returned end sets the string's length.
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

// Accepts only a whole positive number: "12x", "0" and a value too large for 64 bits are refused.
// After a refusal |out| may have changed, so the caller must not use it.
bool parse_count(std::string_view text, std::uint64_t& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size() && out > 0;
}

int usage() {
  std::fputs("usage: channel-bench [--count N] [--repeat R] [mailbox] [kernel]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t count = default_count;
  std::uint64_t repeat = 1;
  std::vector<std::pair<std::string, channel::TransportMaker>> kinds;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--count" || arg == "--repeat") && i + 1 < argc) {
      if (!parse_count(argv[++i], arg == "--count" ? count : repeat)) return usage();
    } else if (arg == "mailbox") {
      // A null maker selects the channel's default transport in run(). A name given twice is run
      // twice.
      kinds.emplace_back(arg, nullptr);
    } else if (arg == "kernel") {
      kinds.emplace_back(arg, bench::make_kernel_transport);
    } else {
      return usage();
    }
  }
  if (kinds.empty()) kinds.emplace_back("mailbox", nullptr);

  std::string header = "usable processors: " + std::to_string(platform::usable_cpu_count()) +
                       ", round trips per run: " + std::to_string(count) + "\n";
  std::fputs(header.c_str(), stdout);
  int status = 0;
  for (const auto& [name, make] : kinds) {
    for (std::uint64_t r = 0; r < repeat; ++r) {
      const RunResult result = run(make, count);
      std::string line = name + ": ";
      if (!result.ok) {
        line += "FAILED after " + std::to_string(result.exchanges) + " round trips\n";
        status = 1;
      } else {
        // The end marker is a round trip too, hence the one added: with a count of 999999, one
        // second gives 1000.0 ns.
        const double ns = result.seconds * 1e9 / static_cast<double>(count + 1);
        line += number(result.seconds, 3) + " s, " + number(ns, 1) + " ns per round trip\n";
      }
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
    }
  }
  return status;
}
