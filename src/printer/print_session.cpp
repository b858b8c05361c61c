/*
 * Keeps the Session class out of the public header: run_print passes its arguments to a temporary
 * Session and returns its outcome.
 */
#include "printer/print_session.h"

#include "printer/session.h"

namespace printer {

PrintOutcome run_print(SerialLink& link, PrintLines& source, PrintControl& control,
                       PrintObserver& observer, const PrintTimings& timings,
                       const PrintClock& clock, const PortLabel& port) {
  return session::Session(link, source, control, observer, timings, clock, port).run();
}

}  // namespace printer
