#pragma once

#include <cstddef>
#include <utility>

namespace toolpath {

// Where the generator hands each formatted line. send_line returns 1 once the
// line has been taken and acknowledged, -1 when it was refused or the
// receiving side is gone; the generator stops at the first -1.
class LineSink {
 public:
  virtual int send_line(const char* text, std::size_t length) = 0;

 protected:
  ~LineSink() = default;
};

// A sink that hands every line to one call, |send|(text, length), which
// answers as send_line does.
template <class Send>
class CallSink final : public LineSink {
 public:
  explicit CallSink(Send send) : send_(std::move(send)) {}
  int send_line(const char* text, std::size_t length) override { return send_(text, length); }

 private:
  Send send_;
};

}  // namespace toolpath
