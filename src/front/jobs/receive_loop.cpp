/*
 * Runs the receiving half of the line channel in lock step: a message arrives in one fixed buffer,
 * goes to the file, is acknowledged, and only then is summed, hashed and shown. These readers
 * share the buffer, so their order matters. The result carries the count reached, whatever ended
 * the loop.
 */
#include "front/jobs/receive_loop.h"

#include <cstring>

namespace front {

ReceiveResult receive_lines(channel::ServerEnd& server, platform::OutputFile& file,
                            GenerationView& view, summary::PrintSummary* summary,
                            upload::Sha256* digest) {
  ProgressState progress;
  std::uint64_t line_count = 0;
  // Bytes 0 to 46 take a message; byte 47 stays zero.
  char buffer[channel::max_message_length + 1] = {};
  for (;;) {
    std::memset(buffer, ' ', channel::max_message_length);
    std::size_t n = channel::receive_message(server, buffer);
    if (n == 0) return {ReceiveOutcome::channel_gone, line_count};
    if (channel::is_end_marker(buffer)) {
      view.on_end_marker(progress.bar_cells);
      if (!channel::send_reply(server))
        return {ReceiveOutcome::channel_gone, line_count};
      return {ReceiveOutcome::end_marker, line_count};
    }
    // Counted before the write, so a line the file refuses is still in the count returned.
    ++line_count;
    if (progress_step(progress, line_count)) {
      char text[8];
      int length = format_percentage(progress, text);
      view.on_progress(progress.bar_cells - 1, text, length);
    }
    if (!file.write(buffer, n)) return {ReceiveOutcome::write_failed, line_count};
    if (!channel::send_reply(server))
      return {ReceiveOutcome::channel_gone, line_count};
    // After the reply: the generator formats its next line meanwhile.
    if (summary) summary->add_line(buffer, n);
    if (digest) digest->update(buffer, n);
    // The newline gives way to a space for the echo, which is why this follows the write, the
    // summary and the digest: they need the line's own bytes.
    buffer[n - 1] = ' ';
    if (!view.on_echo(line_count, buffer)) return {ReceiveOutcome::stopped, line_count};
  }
}

}  // namespace front
