// The program sending to printer hosts: a local server that answers as
// OctoPrint's, Moonraker's and PrusaLink's APIs do, and with their errors.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "e2e_support.h"
#include "test_support.h"

namespace {

using e2e_support::digest_of_bytes;
using test_support::TempDir;
using test_support::read_file;
using test_support::shell_quote;

constexpr char api_key[] = "k3y-0f-the-h0st-5e6f";

// The fake host, for the whole suite.
class SendExe : public testing::Test {
 protected:
  static void SetUpTestSuite() { host_ = new test_support::FakeHost(api_key); }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(host_->started()) << host_->server_output();
    file_ = work_.file("visor.g");
    test_support::write_file(file_, "G90\nG28\nG1 F600 X-70.000 Y72.000 Z0.300\n");
  }

  static std::string url(const std::string& behaviour) { return host_->url(behaviour); }

  struct Run {
    int status;
    std::string output;
    std::string errors;
  };

  // The program with |arguments| and |environment| assignments before it.
  Run run(const std::string& environment, const std::string& arguments) {
    std::string out = work_.file("stdout");
    Run result;
    result.status = test_support::run_shell(
        work_.path(),
        // The configuration file is the test's own, never the user's.
        "env -u VISOR_API_KEY XDG_CONFIG_HOME=" + shell_quote(work_.path()) + " " +
            environment + " " + shell_quote(VISOR_GCODE_EXE) + " " +
            arguments + " >" + shell_quote(out),
        &result.errors);
    result.output = read_file(out);
    return result;
  }

  // The configuration file the program reads, only its owner may write it.
  void write_config(const std::string& text) {
    ::mkdir(work_.file("visor-gcode").c_str(), 0700);
    std::string path = work_.file("visor-gcode/config");
    test_support::write_file(path, text);
    ::chmod(path.c_str(), 0600);
  }

  std::string stored(const std::string& behaviour, const std::string& name = "visor.g") {
    return host_->stored(behaviour, name);
  }

  static test_support::FakeHost* host_;
  TempDir work_;
  std::string file_;
};

test_support::FakeHost* SendExe::host_ = nullptr;

struct Case {
  const char* name;
  const char* behaviour;  // the first part of the path: how the host answers
  const char* extra;      // more arguments
  const char* key;        // VISOR_API_KEY, or none
  int status;
  const char* error_part;   // in standard error
  const char* json_part;    // in standard output (--json)
  bool stored;              // the host has the file
};

const Case cases[] = {
    {"octoprint", "octoprint", "", api_key, 0, "Fichier envoy\xC3\xA9 \xC3\xA0 OctoPrint",
     R"("kind":"octoprint","remote_path":"visor.g","print_started":false})", true},
    {"octoprint --start", "octoprint", "--start", api_key, 0, "impression lanc\xC3\xA9" "e",
     R"("print_started":true})", true},
    {"octoprint --start, printer off", "octoprint-offline", "--start", api_key, 4,
     "impression NON lanc\xC3\xA9" "e", R"("print_started":false})", true},
    {"moonraker --start, no printer behind", "moonraker", "--start", api_key, 4, "Moonraker",
     R"("kind":"moonraker","remote_path":"gcodes/visor.g","print_started":false})", true},
    {"prusalink --start", "prusalink", "--start", api_key, 0,
     "PrusaLink ne dit pas si l'impression a d\xC3\xA9marr\xC3\xA9",
     R"("kind":"prusalink","remote_path":"/usb/visor.g","print_started":null})", true},
    {"kind given", "octoprint", "--host-kind octoprint", api_key, 0, "OctoPrint", "", true},
    {"octoprint, wrong key", "octoprint", "", "wrong", 1,
     "cl\xC3\xA9 d'API refus\xC3\xA9" "e par", "", false},
    {"octoprint, wrong key, kind given", "octoprint", "--host-kind octoprint", "wrong", 1,
     "cl\xC3\xA9 d'API refus\xC3\xA9" "e par OctoPrint (HTTP 403)", "", false},
    {"moonraker, wrong key", "moonraker", "--host-kind moonraker", "wrong", 1,
     "cl\xC3\xA9 d'API refus\xC3\xA9" "e par Moonraker (HTTP 401)", "", false},
    {"prusalink, wrong key", "prusalink", "--host-kind prusalink", "wrong", 1,
     "cl\xC3\xA9 d'API refus\xC3\xA9" "e par PrusaLink (HTTP 401)", "", false},
    {"octoprint busy", "octoprint-busy", "", api_key, 1,
     "OctoPrint imprime ce fichier; il n'a pas \xC3\xA9t\xC3\xA9 remplac\xC3\xA9", "", false},
    {"moonraker busy", "moonraker-busy", "", api_key, 1,
     "Moonraker imprime ce fichier; il n'a pas \xC3\xA9t\xC3\xA9 remplac\xC3\xA9", "", false},
    {"prusalink busy", "prusalink-busy", "", api_key, 1, "PrusaLink imprime ce fichier", "",
     false},
    {"prusalink, no such storage", "prusalink", "--storage sdcard", api_key, 1,
     "le stockage \"sdcard\" n'existe pas", "", false},
    {"too large", "octoprint-large", "", api_key, 1, "trop gros pour sa limite", "", false},
    {"too large for the proxy", "proxy", "", api_key, 1, "serveur mandataire", "", false},
    {"checksum refused", "moonraker-checksum", "", api_key, 1, "somme de contr\xC3\xB4le", "",
     false},
    {"redirect", "redirect", "", api_key, 1,
     "vers https://elsewhere.example/upload; aucune redirection n'est suivie", "", false},
    {"not JSON", "notjson", "", api_key, 1, "autre chose que du JSON", "", false},
    {"stall", "octoprint-stall", "--stall-seconds 3", api_key, 1, "bloqu\xC3\xA9", "", false},
    {"no key at all", "octoprint", "", nullptr, 1,
     "demande une cl\xC3\xA9 d'API (HTTP 403) et aucune n'est donn\xC3\xA9" "e: elle se lit dans "
     "VISOR_API_KEY",
     "", false},
    {"a 201 whose body is a page", "octoprint-unreadable", "", api_key, 0,
     "qui n'a pas dit o\xC3\xB9 il l'a rang\xC3\xA9", R"("remote_path":null,"print_started":false})", true},
    {"a path that would take the terminal over", "octoprint-hostile", "", api_key, 0,
     ": \\x1B]0;PWNED\\x07\\x1B[2J\\x1B[31m\\xC2\\x9B" "1mvisi\xC3\xA8re.g; impression non",
     "", true},
    {"a header of 4 MB", "octoprint-bigheader", "", api_key, 1,
     "est illisible (en-t\xC3\xAAtes trop longs ou mal form\xC3\xA9s)", "", true},
    {"another kind than the one given", "octoprint", "--host-kind prusalink", api_key, 1,
     "PrusaLink ne conna\xC3\xAEt pas cette adresse d'envoi (HTTP 404): est-ce bien un PrusaLink?",
     "", false},
};

TEST_F(SendExe, AnswersOfEachHostAndEachError) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run result = run(c.key ? std::string("VISOR_API_KEY=") + c.key : "",
                     "--send " + url(c.behaviour) + " --from " + shell_quote(file_) +
                         " --json " + c.extra);
    EXPECT_EQ(result.status, c.status) << result.errors;
    EXPECT_NE(result.errors.find(c.error_part), std::string::npos) << result.errors;
    EXPECT_NE(result.output.find(c.json_part), std::string::npos) << result.output;
    if (c.status == 1) {
      EXPECT_EQ(result.output, "");
    }
    // Whatever the host says, no control character of its reaches the terminal.
    EXPECT_EQ(result.errors.find('\x1B'), std::string::npos);
    EXPECT_EQ(result.errors.find("\xC2\x9B"), std::string::npos);
    EXPECT_EQ(result.errors.find(api_key), std::string::npos);
    EXPECT_EQ(result.output.find(api_key), std::string::npos);
    // The file is kept whatever happened.
    EXPECT_EQ(read_file(file_).size(), 40u);
    if (c.stored) {
      EXPECT_EQ(digest_of_bytes(stored(c.behaviour)), digest_of_bytes(read_file(file_)));
    }
  }
  // Every body went with its length, none chunked; the base was kept.
  std::string log = host_->requests();
  EXPECT_EQ(log.find("chunked"), std::string::npos);
  EXPECT_NE(log.find(R"("path": "/octoprint/api/files/local")"), std::string::npos);
  EXPECT_NE(log.find(R"("path": "/prusalink/api/v1/files/usb/visor.g")"), std::string::npos);
  EXPECT_NE(log.find(R"("Print-After-Upload": "?1")"), std::string::npos);
}

TEST_F(SendExe, RefusedConnectionAndUnknownName) {
  // A port just freed: nothing listens there.
  Run refused = run("", "--send http://127.0.0.1:1/ --from " + shell_quote(file_));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("connexion refus\xC3\xA9" "e"), std::string::npos) << refused.errors;
  Run unknown = run("", "--send http://no-such-host.invalid/ --from " + shell_quote(file_));
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.errors.find("nom d'h\xC3\xB4te introuvable"), std::string::npos)
      << unknown.errors;
  // French words only, not the transport's English in brackets.
  EXPECT_EQ(unknown.errors.find("Could not"), std::string::npos) << unknown.errors;
  EXPECT_EQ(refused.errors.find("Failed to"), std::string::npos) << refused.errors;

  // https:// to a host that speaks plain HTTP: said as such, not as a host
  // out of reach.
  std::string plain = url("octoprint");
  Run secure = run("", "--send https" + plain.substr(4) + " --from " + shell_quote(file_));
  EXPECT_EQ(secure.status, 1);
  EXPECT_NE(secure.errors.find("parle-t-il http:// seulement?"), std::string::npos)
      << secure.errors;
}

// A host that takes the file and never answers: a stop signal still ends
// the sending at once, as that signal would.
TEST_F(SendExe, StopSignalEndsAStalledSending) {
  std::string errors;
  int status = test_support::run_shell(
      work_.path(),
      "VISOR_API_KEY=" + std::string(api_key) + " " + shell_quote(VISOR_GCODE_EXE) + " --send " +
          url("octoprint-stall") + " --from " + shell_quote(file_) +
          " & pid=$!; sleep 2; kill -TERM $pid; wait $pid",
      &errors);
  EXPECT_EQ(status, 128 + 15) << errors;
  EXPECT_EQ(read_file(file_).size(), 40u);
}

// A stop request while the host holds the program in any phase of the
// sending: the program ends at once as that signal would, says the sending
// was interrupted, and keeps the file.
TEST_F(SendExe, AStopEndsEveryPhaseOfTheSending) {
  struct Case {
    const char* name;
    const char* behaviour;
    const char* signal_name;
    int status;
    bool generate;  // else --from
  };
  const Case cases[] = {
      {"asking the kind, no answer", "moonraker-infostall", "TERM", 128 + 15, false},
      {"asking the kind, an answer four bytes a second", "moonraker-infotrickle", "INT",
       128 + 2, false},
      {"the body waiting to go", "octoprint-slowread", "HUP", 128 + 1, false},
      {"the answer never coming", "moonraker-stall", "INT", 128 + 2, false},
      {"the answer four bytes a second", "octoprint-trickle", "TERM", 128 + 15, false},
      {"asking the kind, once the file is generated", "moonraker-infostall", "HUP", 128 + 1,
       true},
  };
  // More than the system's buffers take, for a body that has to wait.
  test_support::write_file(work_.file("big.g"), std::string(64u << 20, 'G'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int held_before = host_->held(c.behaviour);
    std::string what = c.generate ? "--calibration 0 --temperature 200 --speed 230"
                                  : "--from big.g";
    // A background job of a script starts with SIGINT ignored: the test
    // gives the program the default, as a terminal's job has.
    std::string command = "env --default-signal=INT VISOR_API_KEY=" + std::string(api_key) +
                          " " + shell_quote(VISOR_GCODE_EXE) + " --send " + url(c.behaviour) +
                          " " + what + " 2>errors & echo $! >pid.new && mv pid.new pid; wait $!";
    std::remove(work_.file("pid").c_str());
    auto script = std::async(std::launch::async,
                             [&] { return test_support::run_shell(work_.path(), command); });
    // Not a measure: an end for a run that never reaches the host.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (host_->held(c.behaviour) == held_before &&
           script.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < give_up) {
    }
    const bool held = host_->held(c.behaviour) == held_before + 1;
    std::string pid = test_support::file_exists(work_.file("pid")) ? read_file(work_.file("pid"))
                                                                   : std::string();
    if (!pid.empty())
      test_support::run_shell(work_.path(),
                              "kill -" + std::string(held ? c.signal_name : "KILL") + " " + pid);
    if (!held) {
      ADD_FAILURE() << "the host never held the request: " << read_file(work_.file("errors"));
      continue;
    }
    if (script.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "still running 30 s after the stop";
      test_support::run_shell(work_.path(), "kill -KILL " + pid);
    }
    EXPECT_EQ(script.get(), c.status);
    std::string errors = read_file(work_.file("errors"));
    EXPECT_NE(errors.find("envoi interrompu"), std::string::npos) << errors;
    if (c.generate) {
      EXPECT_EQ(digest_of_bytes(read_file(work_.file("rodeza0.g"))),
                test_support::known_file().sha256);
    } else {
      EXPECT_EQ(read_file(work_.file("big.g")).size(), 64u << 20);
    }
  }
}

// HTTPS is checked: a host's own certificate is refused until --cacert
// names it.
TEST_F(SendExe, HttpsTrustsAHostsOwnCertificateOnlyWhenTold) {
  if (test_support::run_shell(work_.path(), "command -v openssl >/dev/null") != 0)
    GTEST_SKIP() << "no openssl to make a certificate";
  ASSERT_EQ(test_support::run_shell(
                work_.path(),
                "openssl req -x509 -newkey rsa:2048 -nodes -keyout host.key -out host.crt "
                "-days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 2>/dev/null"),
            0);
  test_support::FakeHost secure(api_key, work_.file("host.crt"), work_.file("host.key"));
  ASSERT_TRUE(secure.started()) << secure.server_output();
  std::string send = "--send " + secure.url("octoprint") + " --from " + shell_quote(file_);
  Run refused = run(std::string("VISOR_API_KEY=") + api_key, send);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("--cacert"), std::string::npos) << refused.errors;
  EXPECT_EQ(secure.stored("octoprint", "visor.g"), "(none)");

  Run trusted = run(std::string("VISOR_API_KEY=") + api_key,
                    send + " --cacert " + shell_quote(work_.file("host.crt")));
  EXPECT_EQ(trusted.status, 0) << trusted.errors;
  EXPECT_PRED_FORMAT2(test_support::same_bytes, secure.stored("octoprint", "visor.g"),
                      read_file(file_));
  // No warning: the key did not travel in clear.
  EXPECT_EQ(trusted.errors.find("en clair"), std::string::npos);
}

// A certificate out of its dates: the advice is the date and a new
// certificate, not --cacert, which already names it.
TEST_F(SendExe, AnExpiredCertificateIsSaidAsSuch) {
  const char* make_expired =
      "python3 - <<'PY'\n"
      "import datetime, ipaddress\n"
      "from cryptography import x509\n"
      "from cryptography.hazmat.primitives import hashes, serialization\n"
      "from cryptography.hazmat.primitives.asymmetric import ec\n"
      "from cryptography.x509.oid import NameOID\n"
      "key = ec.generate_private_key(ec.SECP256R1())\n"
      "name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, '127.0.0.1')])\n"
      "now = datetime.datetime(2020, 1, 1)\n"
      "cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name)\n"
      "        .public_key(key.public_key()).serial_number(1)\n"
      "        .not_valid_before(now).not_valid_after(now + datetime.timedelta(days=2))\n"
      "        .add_extension(x509.SubjectAlternativeName(\n"
      "            [x509.IPAddress(ipaddress.ip_address('127.0.0.1'))]), critical=False)\n"
      "        .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)\n"
      "        .sign(key, hashes.SHA256()))\n"
      "open('old.crt', 'wb').write(cert.public_bytes(serialization.Encoding.PEM))\n"
      "open('old.key', 'wb').write(key.private_bytes(serialization.Encoding.PEM,\n"
      "    serialization.PrivateFormat.PKCS8, serialization.NoEncryption()))\n"
      "PY";
  if (test_support::run_shell(work_.path(), make_expired) != 0)
    GTEST_SKIP() << "no Python cryptography to make a certificate of 2020";
  test_support::FakeHost secure(api_key, work_.file("old.crt"), work_.file("old.key"));
  ASSERT_TRUE(secure.started()) << secure.server_output();
  Run expired = run(std::string("VISOR_API_KEY=") + api_key,
                    "--send " + secure.url("octoprint") + " --from " + shell_quote(file_) +
                        " --cacert " + shell_quote(work_.file("old.crt")));
  EXPECT_EQ(expired.status, 1);
  EXPECT_NE(expired.errors.find("est expir\xC3\xA9 ou pas encore valable"), std::string::npos)
      << expired.errors;
}

TEST_F(SendExe, KeyFromAFileThatOnlyItsOwnerMayRead) {
  std::string key_file = work_.file("key");
  test_support::write_file(key_file, std::string(api_key) + "\n");
  ::chmod(key_file.c_str(), 0600);
  Run taken = run("", "--send " + url("octoprint") + " --from " + shell_quote(file_) +
                          " --api-key-file " + shell_quote(key_file));
  EXPECT_EQ(taken.status, 0) << taken.errors;

  // An editor's byte order mark before the key is no part of it.
  test_support::write_file(key_file, "\xEF\xBB\xBF" + std::string(api_key) + "\r\n");
  Run marked = run("", "--send " + url("octoprint") + " --from " + shell_quote(file_) +
                           " --api-key-file " + shell_quote(key_file));
  EXPECT_EQ(marked.status, 0) << marked.errors;

  for (mode_t readable : {0640, 0604}) {
    ::chmod(key_file.c_str(), readable);
    Run refused = run("", "--send " + url("octoprint-refusedkey") + " --from " +
                              shell_quote(file_) + " --api-key-file " + shell_quote(key_file));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find("chmod 600"), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.errors.find(api_key), std::string::npos);
  }
  // Refused before anything was asked of the host.
  EXPECT_EQ(host_->requests().find("refusedkey"), std::string::npos);
}

TEST_F(SendExe, CommandLinesThatAreRefused) {
  const std::string lines[] = {
      "--send ftp://127.0.0.1/ --from visor.g",
      "--send http://user:secret@127.0.0.1/ --from visor.g",
      "--send http://127.0.0.1:99999/ --from visor.g",
      "--from visor.g",
      "--start --calibration 0 --temperature 200 --speed 230",
      "--send http://127.0.0.1/ --host-kind duet --from visor.g",
      "--send http://127.0.0.1/ --calibration 0 --temperature 200 --speed 230 --output -",
      "--send http://127.0.0.1/ --api-key " + std::string(api_key),
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    Run result = run("", line);
    EXPECT_EQ(result.status, 2) << result.errors;
    EXPECT_EQ(result.errors.find("secret"), std::string::npos);
  }
}

// What is refused before a byte is generated or sent says its own cause.
TEST_F(SendExe, RefusalsBeforeSendingNameTheirCause) {
  ::mkdir(work_.file("folder.pem").c_str(), 0700);
  test_support::write_file(work_.file("garbage.pem"), "not a certificate\n");
  struct Refusal {
    const char* name;
    std::string arguments;
    const char* error_part;
  };
  const std::string generate = "--calibration 0 --temperature 200 --speed 230 --send " +
                               url("octoprint") + " --cacert ";
  const Refusal refusals[] = {
      {"a file to send that is not there", "--send " + url("octoprint") + " --from nope.g",
       "nope.g: "},
      {"--cacert missing", generate + "missing.pem", "--cacert missing.pem: "},
      {"--cacert a folder", generate + "folder.pem",
       "--cacert folder.pem: ce n'est pas un fichier ordinaire"},
      {"--cacert no certificate", generate + "garbage.pem",
       "--cacert garbage.pem: aucun certificat PEM"},
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.name);
    Run result = run(std::string("VISOR_API_KEY=") + api_key, c.arguments);
    EXPECT_EQ(result.status, 1) << result.errors;
    EXPECT_NE(result.errors.find(c.error_part), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("reste ici"), std::string::npos) << result.errors;
    // Said before generating: no file was written.
    struct stat facts {};
    EXPECT_NE(::stat(work_.file("rodeza0.g").c_str(), &facts), 0);
  }
}

// A quote in the file's name: the hosts store the name as the user gave it.
TEST_F(SendExe, ANameWithAQuoteIsStoredAsGiven) {
  const std::string quoted = work_.file("a\"b.g");
  test_support::write_file(quoted, read_file(file_));
  for (const char* behaviour : {"octoprint", "moonraker"}) {
    SCOPED_TRACE(behaviour);
    Run result = run(std::string("VISOR_API_KEY=") + api_key,
                     "--send " + url(behaviour) + " --from " + shell_quote(quoted) + " --json");
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(stored(behaviour, "a\"b.g"), read_file(file_));
    EXPECT_NE(result.output.find(R"(a\"b.g")"), std::string::npos) << result.output;
  }
}

// --send NAME: the host's URL, kind, storage and key file from the file.
TEST_F(SendExe, SendsToAHostNamedInTheConfigurationFile) {
  std::string key_file = work_.file("key");
  test_support::write_file(key_file, std::string(api_key) + "\n");
  ::chmod(key_file.c_str(), 0600);
  write_config("[host atelier]\nurl = " + url("prusalink") +
               "\nkind = prusalink\nstorage = usb\napi-key-file = " + key_file + "\n");
  Run sent = run("", "--send atelier --from " + shell_quote(file_) + " --json");
  EXPECT_EQ(sent.status, 0) << sent.errors;
  EXPECT_NE(sent.output.find(R"("kind":"prusalink","remote_path":"/usb/visor.g")"),
            std::string::npos)
      << sent.output;
  EXPECT_EQ(stored("prusalink"), read_file(file_));

  Run unknown = run("", "--send bureau --from " + shell_quote(file_));
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.errors.starts_with("visor-gcode: --send: ")) << unknown.errors;
  EXPECT_NE(unknown.errors.find(work_.file("visor-gcode/config")), std::string::npos)
      << unknown.errors;

  // A broken file refuses the lines that name an entry, never the others.
  write_config("[host atelier]\nurl = " + url("octoprint") + "\nprot = 80\n");
  Run broken = run("", "--send atelier --from " + shell_quote(file_));
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.errors.find("ligne 3"), std::string::npos) << broken.errors;
  Run by_url = run(std::string("VISOR_API_KEY=") + api_key,
                   "--send " + url("octoprint") + " --from " + shell_quote(file_));
  EXPECT_EQ(by_url.status, 0) << by_url.errors;
}

// The file is on the host, but the figures asked for are lost: that fails.
TEST_F(SendExe, FiguresThatCannotBeWrittenFailTheSend) {
  std::string errors;
  int status = test_support::run_shell(
      work_.path(),
      "env XDG_CONFIG_HOME=" + shell_quote(work_.path()) + " VISOR_API_KEY=" + api_key + " " +
          shell_quote(VISOR_GCODE_EXE) + " --send " + url("octoprint") + " --from " +
          shell_quote(file_) + " --json >/dev/full",
      &errors);
  EXPECT_EQ(status, 1) << errors;
  EXPECT_NE(errors.find("impossible d'\xC3\xA9" "crire sur la sortie standard"), std::string::npos)
      << errors;
  EXPECT_EQ(stored("octoprint"), read_file(file_));
}

// The whole way: the file generated, then sent, its bytes the known ones.
TEST_F(SendExe, GeneratesThenSends) {
  Run result = run(std::string("VISOR_API_KEY=") + api_key,
                   "--calibration 0 --temperature 200 --speed 230 --output rodeza0.g --json "
                   "--send " + url("moonraker-generated"));
  ASSERT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(digest_of_bytes(stored("moonraker-generated", "rodeza0.g")),
            test_support::known_file().sha256);
  EXPECT_NE(result.output.find(R"("layers":486,"host":")"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find(R"("remote_path":"gcodes/rodeza0.g","print_started":false})"),
            std::string::npos);
}

}  // namespace
