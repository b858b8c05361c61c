/*
 * Chooses the transport by kind and passes on what its maker returns, null included.
 */
#include "platform/line_transport.h"

#include "platform/kernel_transport.h"
#include "platform/mailbox_transport.h"

namespace platform {

std::unique_ptr<LineTransport> create_line_transport(TransportKind kind) {
  switch (kind) {
    case TransportKind::mailbox:
      return make_mailbox_transport();
    case TransportKind::kernel:
      return make_kernel_transport();
  }
  // Reached only by a value outside the enumerators.
  return nullptr;
}

}  // namespace platform
