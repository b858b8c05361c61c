/*
 * Sends a whole program down the channel from the client side, with the end marker last and only
 * after every line has gone through; a failure at any step gives -1.
 */
#include "front/jobs/generator_thread.h"

#include "toolpath/generator.h"
#include "toolpath/line_sink.h"

namespace front {

int generator_main(const toolpath::EnteredValues& values,
                   const channel::ChannelAddress& address) {
  channel::ClientEnd client = channel::open_client_end(address);
  if (!client.valid()) return -1;
  // The generator writes straight into the client end.
  toolpath::CallSink sink([&client](const char* text, std::size_t length) {
    return channel::send_line(client, text, length);
  });
  bool complete = toolpath::generate_program(values, sink) &&
                  channel::send_line(client, channel::end_marker) == 1;
  channel::close_client_end(client);
  return complete ? 0 : -1;
}

}  // namespace front
