/*
 * Starts a Python server as a separate process and exchanges everything with it through files in a
 * temporary directory. The constructor waits for the port file, whose text then becomes part of
 * each URL. The query methods read the server's logs afresh on each call, so their answers change
 * as requests arrive.
 */
#include "fake_host.h"

#include <chrono>
#include <thread>

namespace test_support {

FakeHost::FakeHost(const std::string& api_key, const std::string& certificate,
                   const std::string& private_key)
    : https_(!certificate.empty()) {
  std::string script = std::string(VISOR_SOURCE_DIR) + "/tests/hosts/fake_printer_host.py";
  std::string tls;
  if (https_) tls += ' ' + shell_quote(certificate) + ' ' + shell_quote(private_key);
  // The ampersand lets the shell return while Python runs on; its process id goes to the pid file,
  // which the destructor reads.
  run_shell(dir_.path(), "python3 " + shell_quote(script) + " " + shell_quote(dir_.path()) + " " +
                             shell_quote(api_key) + tls + " >server.out 2>&1 & echo $! >pid");
  // Python starts in well under a second; a loaded machine gets a minute.
  for (int i = 0; i < 600 && !file_exists(dir_.file("port")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (file_exists(dir_.file("port"))) port_ = read_file(dir_.file("port"));
}

FakeHost::~FakeHost() { run_shell(dir_.path(), "kill $(cat pid) 2>/dev/null"); }

std::string FakeHost::url(const std::string& behaviour) const {
  std::string url = https_ ? "https://127.0.0.1:" : "http://127.0.0.1:";
  url += port_;
  url += '/';
  url += behaviour;
  return url;
}

std::string FakeHost::stored(const std::string& behaviour, const std::string& name) const {
  std::string path = dir_.file(behaviour + "/" + name);
  return file_exists(path) ? read_file(path) : std::string("(none)");
}

std::string FakeHost::requests() const {
  return file_exists(dir_.file("requests.log")) ? read_file(dir_.file("requests.log")) : "";
}

int FakeHost::held(const std::string& behaviour) const {
  if (!file_exists(dir_.file("waiting.log"))) return 0;
  std::string log = read_file(dir_.file("waiting.log"));
  int count = 0;
  // A match must begin a line: for "stall", the log "stall\nprestall\n" counts 1, not 2.
  for (std::size_t at = 0; (at = log.find(behaviour + "\n", at)) != std::string::npos;
       at += behaviour.size() + 1)
    if (at == 0 || log[at - 1] == '\n') ++count;
  return count;
}

std::string FakeHost::server_output() const { return read_file(dir_.file("server.out")); }

}  // namespace test_support
