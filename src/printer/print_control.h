#pragma once

// What the user asks of a running print. The session polls it after every
// wake of the link and between lines.
namespace printer {

enum class PrintRequest { none, pause, resume, cancel };

class PrintControl {
 public:
  // The request made since the last call, if any; each is returned once.
  virtual PrintRequest take_request() = 0;

 protected:
  ~PrintControl() = default;
};

}  // namespace printer
