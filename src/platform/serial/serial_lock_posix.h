#pragma once

#include <string>

#include "platform/serial/port_failure.h"

// The lock-file convention that serial programs share: LCK..<device> in the
// lock directory, holding the owner's PID in ASCII. A lock whose owner is
// gone is replaced.
namespace platform {

class SerialLock {
 public:
  SerialLock() = default;
  SerialLock(const SerialLock&) = delete;
  SerialLock& operator=(const SerialLock&) = delete;
  ~SerialLock() { release(); }

  // |device| is the resolved path; |name| as the user gave it, for the
  // failure.
  bool take(const std::string& device, const std::string& name, PortFailure& failure);
  void release();

 private:
  std::string path_;
};

}  // namespace platform
