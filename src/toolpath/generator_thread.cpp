/*
 * Streams one program through a channel connection, sends the end marker only when every line was
 * taken, and closes the connection whether or not that worked.
 */
#include "toolpath/generator_thread.h"

#include "toolpath/generator.h"

namespace toolpath {

int generator_main(const EnteredValues& values, const channel::ChannelAddress& address) {
  channel::ClientEnd client = channel::open_client_end(address);
  if (!client.valid()) return -1;
  channel::ClientLineSink sink(client);
  bool complete = generate_program(values, sink) &&
                  channel::send_line(client, channel::end_marker) == 1;
  channel::close_client_end(client);
  return complete ? 0 : -1;
}

}  // namespace toolpath
