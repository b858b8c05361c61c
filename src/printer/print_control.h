#pragma once

// What the user asks of a running print. The session polls it after every
// wake of the link and between lines.
namespace printer {

// faster and slower step the speed factor (SpeedFactor).
enum class PrintRequest { none, pause, resume, cancel, faster, slower };

class PrintControl {
 public:
  // The request made since the last call, if any; each is returned once.
  virtual PrintRequest take_request() = 0;

 protected:
  ~PrintControl() = default;
};

}  // namespace printer
