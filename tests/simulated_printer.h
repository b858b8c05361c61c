#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "printer/print_clock.h"
#include "printer/print_control.h"
#include "printer/print_observer.h"
#include "printer/serial_link.h"
#include "printer_simulator.h"

// The simulator behind a SerialLink in the same process, with a clock of
// its own: a wait moves the clock to the simulator's next event, so hours
// of printer time pass in milliseconds and every run is the same.
namespace test_support {

class SimulatedPrinterLink final : public printer::SerialLink, public printer::PrintClock {
 public:
  // Replies come in pieces of 1..|largest_piece| bytes (0: as they are);
  // bytes take |one_way_ms| each way (0: none).
  SimulatedPrinterLink(PrinterSimulator& printer, std::size_t largest_piece = 0,
                       std::uint64_t one_way_ms = 0);

  bool write_all(std::string_view bytes) override;
  printer::ReadStatus read_some(std::string& into, std::chrono::milliseconds timeout) override;
  std::chrono::steady_clock::time_point now() const override;

  std::uint64_t now_ms() const { return now_ms_; }

 private:
  struct Transit {
    std::uint64_t at_ms;
    std::string bytes;
  };
  bool deliver(std::string& into);
  // Brings the printer to |now_ms|, handing it what has arrived on the way.
  void settle();
  std::uint64_t next_arrival_ms() const;

  PrinterSimulator& printer_;
  std::size_t largest_piece_;
  std::uint64_t one_way_ms_;
  std::deque<Transit> to_printer_, to_host_;
  std::uint32_t seed_ = 12345;
  std::uint64_t now_ms_ = 0;
  std::string pending_;
};

// Records what a print reports, with the link's time of each sent line.
class RecordingObserver final : public printer::PrintObserver {
 public:
  explicit RecordingObserver(const SimulatedPrinterLink& link) : link_(link) {}
  void progress(const printer::PrintProgress& now) override;
  void exchanged(printer::Direction direction, std::string_view line) override;
  void message(std::string_view text) override { messages.emplace_back(text); }

  printer::PrintProgress last;
  bool saw_heating_wait = false;
  bool saw_temperature = false;
  std::vector<std::string> messages;
  std::vector<std::uint64_t> sent_at_ms;
  std::vector<std::string> sent;
  std::size_t received_lines = 0;

 private:
  const SimulatedPrinterLink& link_;
};

// Asks for pause, resume or cancel once enough lines are acknowledged and
// enough time has passed since the step before.
class ScriptedControl final : public printer::PrintControl {
 public:
  struct Step {
    printer::PrintRequest request;
    std::uint64_t after_acknowledged = 0;
    std::uint64_t after_ms = 0;  // since the step before
    bool in_heating_wait = false;  // and only during a heating wait
  };
  ScriptedControl(const RecordingObserver& observer, const SimulatedPrinterLink& link,
                  std::vector<Step> steps)
      : observer_(observer), link_(link), steps_(std::move(steps)) {}
  printer::PrintRequest take_request() override;

  std::vector<std::uint64_t> done_at_ms;

 private:
  const RecordingObserver& observer_;
  const SimulatedPrinterLink& link_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::uint64_t previous_ms_ = 0;
};

}  // namespace test_support
