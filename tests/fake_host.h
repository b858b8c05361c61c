#pragma once

#include <string>

#include "test_support.h"

namespace test_support {

// tests/hosts/fake_printer_host.py on 127.0.0.1, at a port the system
// picks, answering as OctoPrint, Moonraker or PrusaLink do (the URL's first
// path part says which, and which error); ended, by its process id, when
// the object goes.
class FakeHost {
 public:
  // With |certificate| and |private_key| (PEM files), over HTTPS.
  explicit FakeHost(const std::string& api_key, const std::string& certificate = {},
                    const std::string& private_key = {});
  ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  bool started() const { return !port_.empty(); }
  // http://127.0.0.1:PORT/|behaviour|
  std::string url(const std::string& behaviour) const;
  // What the host stored as |name| for |behaviour|, or "(none)".
  std::string stored(const std::string& behaviour, const std::string& name) const;
  // Every request, one JSON line each.
  std::string requests() const;
  // How many requests of |behaviour| the host holds, or held: those that
  // stall or trickle (see the script).
  int held(const std::string& behaviour) const;
  std::string server_output() const;

 private:
  TempDir dir_;
  std::string port_;
  bool https_ = false;
};

}  // namespace test_support
