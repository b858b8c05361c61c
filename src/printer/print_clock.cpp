/*
 * Hands out the system's steady clock through the PrintClock interface, as one shared object
 * without state of its own.
 */
#include "printer/print_clock.h"

namespace printer {
namespace {

class SteadyPrintClock final : public PrintClock {
 public:
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::now();
    }
};

}  // namespace

const PrintClock& steady_print_clock() {
    static const SteadyPrintClock clock;
    return clock;
}

}  // namespace printer
