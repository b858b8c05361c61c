#include "kernel_transport.h"

#include "line_transport_contract.h"

namespace channel {
namespace {

// Each kernel exchange costs tens of microseconds; the stress only needs to
// be long enough to catch a lost wake-up or a reordering.
const TransportCase kernel_cases[] = {
    {"kernel", [] { return bench::make_kernel_transport(); }, false, 20000},
};

INSTANTIATE_TEST_SUITE_P(Kernel, LineTransportTest, testing::ValuesIn(kernel_cases),
                         [](const testing::TestParamInfo<TransportCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace channel
