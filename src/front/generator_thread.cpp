/*
 * Runs one generation as a channel client: connects, lets the generator push its lines through a
 * sink, adds the end marker, closes its end and reduces the outcome to 0 or -1.
 */
#include "front/generator_thread.h"

#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace front {

namespace {

// Lets the generator write straight into the client end.
class ClientLineSink final : public toolpath::LineSink {
 public:
  explicit ClientLineSink(channel::ClientEnd& client) : client_(client) {}
  int send_line(const char* text, std::size_t length) override {
    return channel::send_line(client_, text, length);
  }

 private:
  channel::ClientEnd& client_;
};

}  // namespace

int generator_main(const toolpath::EnteredValues& values,
                   const channel::ChannelAddress& address) {
  channel::ClientEnd client = channel::open_client_end(address);
  if (!client.valid()) return -1;
  ClientLineSink sink(client);
  // The && order matters: after a failed generation no end marker goes out, so the other end
  // cannot take a cut-off program for a whole one.
  bool complete = toolpath::generate_program(values, sink) &&
                  channel::send_line(client, channel::end_marker) == 1;
  channel::close_client_end(client);
  return complete ? 0 : -1;
}

}  // namespace front
