#include "channel/mailbox_transport.h"

#include <atomic>

#include "line_transport_contract.h"

namespace channel {
namespace {

// The flags outlive every mailbox made with them.
const std::atomic<bool> shared_processors{false};
const std::atomic<bool> own_processors{true};

const TransportCase mailbox_cases[] = {
    {"mailbox", [] { return make_mailbox_transport(shared_processors); }, true, 200000},
    // Goes to sleep at once, so every wait takes the blocking path.
    {"mailbox_without_spin", [] { return make_mailbox_transport(shared_processors, 0ns); }, true,
     200000},
    // As while the placement keeps both threads on processors of their own:
    // long spins that never back off.
    {"mailbox_on_own_processors", [] { return make_mailbox_transport(own_processors); }, true,
     200000},
};

INSTANTIATE_TEST_SUITE_P(Mailbox, LineTransportTest, testing::ValuesIn(mailbox_cases),
                         [](const testing::TestParamInfo<TransportCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace channel
