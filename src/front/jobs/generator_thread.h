#pragma once

#include "channel/line_channel.h"
#include "toolpath/entered_values.h"

namespace front {

// The generator thread's body: opens the client end of the channel at
// |address|, sends the whole program and the end marker, closes its end.
// 0 when every line and the end marker were answered, -1 otherwise (the
// channel could not be opened, or the driver went away).
int generator_main(const toolpath::EnteredValues& values,
                   const channel::ChannelAddress& address);

}  // namespace front
