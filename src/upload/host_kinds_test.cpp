// Each host kind's table, row by row: a status and a body, as the host's
// documentation and tests/hosts/fake_printer_host.py answer, and what the
// sending makes of them.

#include <optional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "platform/display_text.h"
#include "text/latin1_literal.h"
#include "upload/host_answer.h"
#include "upload/host_kind_description.h"

namespace {

using upload::ProbeVerdict;

// The word must be a known kind's: the optional is dereferenced unchecked, and a misspelt word is
// undefined behaviour rather than a failed test.
upload::HostKind kind(const char* word) { return *upload::kind_from_word(word); }

// One answer from the host and the report expected from it. |remote_path| tells three outcomes
// apart: null for a refusal, "" for a file that was stored without the host saying where, and
// otherwise the place itself.
struct AnswerCase {
  const char* name;
  int status;
  const char* body;
  bool start;                        // --start
  const char* remote_path;           // stored there; none: refused
  // Looked at only for stored files. None means that a print was asked for and the host did not
  // say whether it began.
  std::optional<bool> print_started;
  const char* error = "";            // the words of a refusal
};

// Passes each row through read_upload_answer, so the kind's table, its body reader and the
// fallbacks shared by all kinds are tested together. |storage| shows only in PrusaLink's results,
// where it is part of the path and of the missing storage message.
void check_answers(const char* word, std::span<const AnswerCase> cases,
                   const char* storage = "usb") {
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The file's name matters even though nothing is sent: it is what the readers fall back on
    // when a readable body gives no path, so {"done":true} from an OctoPrint still reports
    // "visor.g".
    upload::UploadAsk ask{.kind = kind(word), .remote_name = "visor.g", .storage = storage,
                          .start = c.start, .api_key = "k", .sha256_hex = "00"};
    // The middle field is where a redirect points. It stays empty in these rows, which is why the
    // 301 row expects "une adresse non dite".
    upload::UploadReport report = upload::read_upload_answer(ask, {c.status, {}, c.body});
    EXPECT_EQ(report.stored, c.remote_path != nullptr);
    // A refusal must leave the path empty too, so that no caller can show a place for a file that
    // was not kept.
    EXPECT_EQ(report.remote_path, c.remote_path ? c.remote_path : "");
    // A refused upload promises nothing about the print, so the field is not compared then.
    if (c.remote_path) {
      EXPECT_EQ(report.print_started, c.print_started);
    }
    // The host's own words may be quoted in the error. Compared as display text, their control
    // bytes appear as visible escapes: a line feed reads \x0A.
    EXPECT_EQ(platform::display_as_latin1(report.error), c.error);
  }
}

struct ProbeCase {
  const char* name;
  int status;
  const char* body;
  ProbeVerdict verdict;
};

// Calls the kind's reader directly, without ranks or other kinds, so a row can expect is_kind for
// an answer that detection would already have given to a kind asked earlier.
void check_probe(const char* word, std::span<const ProbeCase> cases) {
  const upload::HostKindDescription& description = kind(word).description();
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(description.read_probe({c.status, {}, c.body}), c.verdict);
  }
}

// The request around the file: method, address and what comes before it.
struct RequestShape {
  const char* method;
  const char* path;
  // Only the start is compared, because a form's type ends with its boundary.
  const char* content_type_starts;
  std::vector<std::string> headers;  // after the key and the type, in order
  std::vector<std::string> fields;   // form fields before the file, name=value
};

// Builds a request with upload_request and compares its parts. The name has a space on purpose: it
// must become %20 in PrusaLink's path but stay as it is in a form's filename. The digest is given,
// so Moonraker's checksum field stands before the file; with an empty digest it would come after
// it.
void check_request(const char* word, bool start, const RequestShape& shape) {
  SCOPED_TRACE(start ? "start" : "no start");
  upload::UploadAsk ask{.kind = kind(word), .remote_name = "my visor.g", .storage = "usb",
                        .start = start, .api_key = "k", .sha256_hex = "ab12"};
  upload::UploadRequest request = upload::upload_request(ask);
  EXPECT_EQ(request.method, shape.method);
  EXPECT_EQ(request.path, shape.path);
  // Stops here if headers are missing, since the next lines index the first two.
  ASSERT_GE(request.headers.size(), 2u);
  EXPECT_EQ(request.headers[0].name, "X-Api-Key");
  EXPECT_EQ(request.headers[0].value, "k");
  EXPECT_EQ(request.headers[1].name, "Content-Type");
  EXPECT_TRUE(request.headers[1].value.starts_with(shape.content_type_starts))
      << request.headers[1].value;
  std::vector<std::string> rest;
  // The remaining headers are joined as "name: value" and compared as a whole list, so an extra
  // header or a different order fails as well as a missing one.
  for (std::size_t i = 2; i < request.headers.size(); ++i)
    rest.push_back(request.headers[i].name + ": " + request.headers[i].value);
  EXPECT_EQ(rest, shape.headers);
  // Where the next search begins. It moves to each field found, so a field that stands before its
  // predecessor is not found.
  std::size_t at = 0;
  for (const std::string& field : shape.fields) {
    std::size_t equals = field.find('=');
    // Rebuilds the field as it stands in the form: "print=true" becomes name="print", an empty
    // line, then true and its line end.
    std::string part = "name=\"" + field.substr(0, equals) + "\"\r\n\r\n" +
                       field.substr(equals + 1) + "\r\n";
    std::size_t found = request.before.find(part, at);
    EXPECT_NE(found, std::string::npos) << field << " in order, in:\n" << request.before;
    // After a miss the position is kept; setting it to npos would make every later field fail as
    // well and hide which one was wrong.
    if (found != std::string::npos) at = found;
  }
  if (!shape.fields.empty()) {
    // Searched from the last field on, so the file part must follow all the fields expected before
    // it.
    EXPECT_NE(request.before.find("name=\"file\"; filename=\"my visor.g\"", at), std::string::npos);
    // The part's head ends with an empty line, after which the file's first byte follows directly.
    EXPECT_TRUE(request.before.ends_with("\r\n\r\n"));
    // The leading line break ends the file's bytes and the boundary comes next; the final "--"
    // closes the whole form.
    EXPECT_TRUE(request.after.starts_with("\r\n--") && request.after.ends_with("--\r\n"));
  } else {
    // Without form fields the body is the raw file, and any byte around it would be stored as part
    // of it.
    EXPECT_EQ(request.before, "");
    EXPECT_EQ(request.after, "");
  }
}

// What every kind's table falls back on: the proxies, redirects and the
// statuses the tables leave out.
constexpr char proxy_page[] = "<html><body>413 Request Entity Too Large</body></html>";

// A 201 counts as stored even when its body is cut short, compressed or empty, but a 200 needs
// readable JSON, since any web page can answer 200. When the body does not tell whether the print
// started, the request decides: false if no print was asked for, none if one was. 403 is this
// kind's refused key, while 401 is an ordinary refusal on upload even though its probe takes both
// as a refused key.
TEST(HostKinds, OctoPrintAnswers) {
  const AnswerCase cases[] = {
      {"stored, not asked to print", 201,
       R"({"done":true,"effectivePrint":false,"effectiveSelect":false,)"
       R"("files":{"local":{"name":"visor.g","origin":"local","path":"visor.g"}}})",
       false, "visor.g", false},
      {"stored and printing", 201,
       R"({"done":true,"effectivePrint":true,"files":{"local":{"path":"visor.g"}}})", true,
       "visor.g", true},
      {"stored, printer off: not printing", 201,
       R"({"done":true,"effectivePrint":false,"files":{"local":{"path":"visor.g"}}})", true,
       "visor.g", false},
      {"stored in a folder of its own", 201,
       R"({"files":{"local":{"path":"jobs/visor.g"}},"effectivePrint":true})", true,
       "jobs/visor.g", true},
      {"Moonraker's OctoPrint-style answer", 201,
       R"({"item":{"path":"visor.g","root":"gcodes"},"print_started":true})", true, "visor.g",
       true},
      {"stored, says nothing of the print", 201, R"({"done":true})", true, "visor.g",
       std::nullopt},
      {"a 200 is a 201", 200, R"({"done":true,"effectivePrint":true})", true, "visor.g", true},
      // A 201 says it was stored, whatever follows it; where is not said.
      {"201 with a page", 201, "<html></html>", true, "", std::nullopt},
      {"201 with a body cut short", 201, R"({"done":true,"files":{"local":{"pa)", false, "",
       false},
      {"201 with a gzip body", 201, "\x1F\x8B\x08\x00", true, "", std::nullopt},
      {"201 with spaces only", 201, "      ", true, "", std::nullopt},
      {"200 without JSON: any page", 200, "", false, nullptr, std::nullopt,
       "OctoPrint a répondu 200 sans JSON lisible: impossible de savoir si le fichier est "
       "reçu, ni où"_latin1},
      {"key refused", 403, R"({"error":"Forbidden"})", false, nullptr, std::nullopt,
       "clé d'API refusée par OctoPrint (HTTP 403): vérifiez VISOR_API_KEY ou "
       "--api-key-file"_latin1},
      {"a 401 is no key refusal here", 401, "", false, nullptr, std::nullopt,
       "OctoPrint a refusé le fichier (HTTP 401)"_latin1},
      {"printing that file", 409,
       R"({"error":"Trying to overwrite file that is currently being printed"})", false, nullptr,
       std::nullopt,
       "OctoPrint imprime ce fichier; il n'a pas été remplacé (Trying to overwrite file that "
       "is currently being printed)"_latin1},
      {"past its own limit", 400, R"({"error":"File too large"})", false, nullptr, std::nullopt,
       "OctoPrint refuse le fichier (HTTP 400): trop gros pour sa limite d'envoi "
       "(server.uploads.maxSize) (File too large)"},
      {"no Content-Length", 411, R"({"error":"Length Required"})", false, nullptr, std::nullopt,
       "OctoPrint a refusé le fichier (HTTP 411) (Length Required)"_latin1},
      {"not its upload address", 404, R"({"error":"Not Found"})", false, nullptr, std::nullopt,
       "OctoPrint ne connaît pas cette adresse d'envoi (HTTP 404): est-ce bien un OctoPrint? "
       "(--host-kind)"_latin1},
      {"type refused", 415, R"({"error":"Could not upload the file, invalid type"})", false,
       nullptr, std::nullopt,
       "OctoPrint refuse ce type de fichier (HTTP 415) (Could not upload the file, invalid "
       "type)"},
      {"a proxy's limit", 413, proxy_page, false, nullptr, std::nullopt,
       "le fichier est trop gros pour le serveur mandataire devant OctoPrint (HTTP 413): "
       "augmentez sa limite (client_max_body_size pour nginx)"},
      {"a proxy with no host behind", 502, "", false, nullptr, std::nullopt,
       "le serveur mandataire devant OctoPrint n'a pas eu de réponse (HTTP 502): OctoPrint est "
       "arrêté, ou trop lent pour ce fichier (délai du mandataire)"_latin1},
  };
  check_answers("octoprint", cases);
}

// The reported path joins root and path, "gcodes" and "visor.g" giving "gcodes/visor.g", and a
// missing root counts as gcodes. The statuses differ from OctoPrint's: 401 is the refused key and
// 403 means the file is being printed, while 409 has no row and is a plain refusal. A stored path
// keeps its UTF-8 bytes, whereas the host's words quoted in an error become Latin-1.
TEST(HostKinds, MoonrakerAnswers) {
  const AnswerCase cases[] = {
      {"stored", 201,
       R"({"item":{"path":"visor.g","root":"gcodes","size":4},"print_started":false,)"
       R"("print_queued":false,"action":"create_file"})",
       false, "gcodes/visor.g", false},
      {"stored and printing", 201,
       R"({"item":{"path":"visor.g","root":"gcodes"},"print_started":true})", true,
       "gcodes/visor.g", true},
      {"stored, not started", 201,
       R"({"item":{"path":"visor.g","root":"gcodes"},"print_started":false,"print_queued":true})",
       true, "gcodes/visor.g", false},
      {"no root said: the G-code one", 201, R"({"item":{"path":"visor.g"}})", true,
       "gcodes/visor.g", std::nullopt},
      {"201 without JSON", 201, "", true, "", std::nullopt},
      {"a path in UTF-8", 201, R"({"item":{"path":"visi\u00e8re.g","root":"gcodes"}})", false,
       "gcodes/visi\xC3\xA8re.g", false},
      {"key refused", 401, R"({"error":{"code":401,"message":"Unauthorized"}})", false, nullptr,
       std::nullopt,
       "clé d'API refusée par Moonraker (HTTP 401): vérifiez VISOR_API_KEY ou "
       "--api-key-file"_latin1},
      {"printing that file", 403,
       R"({"error":{"code":403,"message":"File is loaded, upload not permitted"}})", false,
       nullptr, std::nullopt,
       "Moonraker imprime ce fichier; il n'a pas été remplacé (File is loaded, upload not "
       "permitted)"_latin1},
      {"past its own limit", 400,
       R"({"error":{"code":400,"message":"File size exceeds the limit"}})", false, nullptr,
       std::nullopt,
       "Moonraker refuse le fichier (HTTP 400): trop gros pour sa limite d'envoi "
       "(max_upload_size) (File size exceeds the limit)"},
      {"checksum refused", 422, R"({"error":{"code":422,"message":"File checksum mismatch"}})",
       false, nullptr, std::nullopt,
       "Moonraker a refusé la somme de contrôle SHA-256 du fichier (HTTP 422): il a reçu autre "
       "chose que ce qui a été envoyé; il ne l'a pas gardé"_latin1},
      {"a 409 is a plain refusal here", 409, "", false, nullptr, std::nullopt,
       "Moonraker a refusé le fichier (HTTP 409)"_latin1},
      {"not its upload address", 404, "", false, nullptr, std::nullopt,
       "Moonraker ne connaît pas cette adresse d'envoi (HTTP 404): est-ce bien un Moonraker? "
       "(--host-kind)"_latin1},
      {"its words, control bytes as spaces", 500,
       R"({"error":{"code":500,"message":"Internal\nError\u001b[2J"}})", false, nullptr,
       std::nullopt,
       "Moonraker a refusé le fichier (HTTP 500) (Internal\\x0AError\\x1B[2J)"_latin1},
      {"its words in UTF-8, an upper control among them", 500,
       R"({"error":{"code":500,"message":"d\u00e9j\u00e0 \u009b2J"}})", false, nullptr,
       std::nullopt, "Moonraker a refusé le fichier (HTTP 500) (déjà \\xC2\\x9B2J)"_latin1},
      {"a redirect, not followed", 301, "", false, nullptr, std::nullopt,
       "Moonraker renvoie (HTTP 301) vers une adresse non dite; aucune redirection n'est suivie, "
       "pour que ni le fichier ni la clé d'API n'aillent ailleurs: donnez cette adresse à "
       "--send"_latin1},
  };
  check_answers("moonraker", cases);
}

// The 201 has no body, so the path is built from the request: "/", the storage "usb", "/" and the
// name. The first two rows differ only in whether a print was asked for, which turns an unknown
// start into a definite false. Statuses 400 and 403 are absent from this kind's table and must not
// borrow the meanings they have for the other two.
TEST(HostKinds, PrusaLinkAnswers) {
  const AnswerCase cases[] = {
      {"stored: its 201 says nothing of the print", 201, "", true, "/usb/visor.g", std::nullopt},
      {"stored, not asked to print", 201, "", false, "/usb/visor.g", false},
      {"key refused", 401, "", false, nullptr, std::nullopt,
       "clé d'API refusée par PrusaLink (HTTP 401): vérifiez VISOR_API_KEY ou "
       "--api-key-file"_latin1},
      {"printing that file", 409, "", false, nullptr, std::nullopt,
       "PrusaLink imprime ce fichier; il n'a pas été remplacé"_latin1},
      {"no such storage", 404, R"({"title":"Not Found","message":"Storage not found"})", false,
       nullptr, std::nullopt,
       "PrusaLink: le stockage \"usb\" n'existe pas (HTTP 404); --storage en nomme un autre "
       "(Storage not found)"},
      {"a 400 says nothing of a limit", 400, "", false, nullptr, std::nullopt,
       "PrusaLink a refusé le fichier (HTTP 400)"_latin1},
      {"a 403 is a plain refusal", 403, "", false, nullptr, std::nullopt,
       "PrusaLink a refusé le fichier (HTTP 403)"_latin1},
      {"a proxy with no host behind", 504, "", false, nullptr, std::nullopt,
       "le serveur mandataire devant PrusaLink n'a pas eu de réponse (HTTP 504): PrusaLink est "
       "arrêté, ou trop lent pour ce fichier (délai du mandataire)"_latin1},
  };
  check_answers("prusalink", cases);
}

// The storage given must reach both the stored path and the refusal. Two 404s are told apart by
// their bodies: one that says "Storage not found" blames the storage alone, while another form of
// error leaves both the address and the storage in doubt.
TEST(HostKinds, AStorageIsNamedAsGiven) {
  const AnswerCase cases[] = {
      {"stored", 201, "", false, "/sdcard/visor.g", false},
      {"missing", 404, R"({"title":"Not Found","message":"Storage not found"})", false,
       nullptr, std::nullopt,
       "PrusaLink: le stockage \"sdcard\" n'existe pas (HTTP 404); --storage en nomme un autre "
       "(Storage not found)"},
      // Another kind's 404 (an OctoPrint's) names no storage: both causes are said.
      {"not a PrusaLink's address", 404, R"({"error":"Not Found"})", false, nullptr,
       std::nullopt,
       "PrusaLink ne connaît pas cette adresse d'envoi (HTTP 404): est-ce bien un PrusaLink? "
       "(--host-kind), ou le stockage \"sdcard\" manque-t-il? (--storage) (Not Found)"_latin1},
  };
  // Any storage other than the default would do; it proves that "usb" is not written into the
  // results.
  check_answers("prusalink", cases, "sdcard");
}

// A host that asks for a key when none was given is told so, and where a
// key is read from.
TEST(HostKinds, ARefusalWithoutAKeySaysNoneWasGiven) {
  struct Case {
    const char* word;
    int status;
    const char* error;
  };
  // Each row uses the status its kind's table reads as a refused key: 403 for OctoPrint, 401 for
  // the other two.
  const Case cases[] = {
      {"octoprint", 403,
       "OctoPrint demande une clé d'API (HTTP 403) et aucune n'est donnée: elle se lit dans "
       "VISOR_API_KEY ou dans le fichier de --api-key-file"_latin1},
      {"moonraker", 401,
       "Moonraker demande une clé d'API (HTTP 401) et aucune n'est donnée: elle se lit dans "
       "VISOR_API_KEY ou dans le fichier de --api-key-file"_latin1},
      {"prusalink", 401,
       "PrusaLink demande une clé d'API (HTTP 401) et aucune n'est donnée: elle se lit dans "
       "VISOR_API_KEY ou dans le fichier de --api-key-file"_latin1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // The empty key is what changes the message from a refused key to a key that is asked for.
    upload::UploadAsk ask{.kind = kind(c.word), .remote_name = "visor.g", .storage = "usb",
                          .start = false, .api_key = "", .sha256_hex = "00"};
    upload::UploadReport report = upload::read_upload_answer(ask, {c.status, {}, {}});
    EXPECT_FALSE(report.stored);
    // Compared directly, since the answer has no body and so no words of the host can be in the
    // error.
    EXPECT_EQ(report.error, c.error);
  }
}

// The printer's firmware is reported as disconnected here. The probe needs only the "result"
// object, so the host is recognised even when no printer is ready behind it.
constexpr char moonraker_info[] =
    R"({"result":{"klippy_connected":false,"klippy_state":"disconnected",)"
    R"("components":["file_manager"],"moonraker_version":"v0.9"}})";

TEST(HostKinds, EachProbeTellsItsOwnKind) {
  // A page that is not JSON is not_this for Moonraker, because its address means nothing to other
  // hosts, which may serve any page there. A "result" that is a plain string is turned down as
  // well: it must be an object.
  const ProbeCase moonraker[] = {
      {"its server info", 200, moonraker_info, ProbeVerdict::is_kind},
      {"key refused", 401, R"({"error":{"code":401,"message":"Unauthorized"}})",
       ProbeVerdict::key_refused},
      {"another host's page", 200, "<html><body>Welcome</body></html>", ProbeVerdict::not_this},
      {"a result that is no object", 200, R"({"result":"ok"})", ProbeVerdict::not_this},
      {"not there", 404, R"({"error":"Not Found"})", ProbeVerdict::not_this},
  };
  check_probe("moonraker", moonraker);

  // Moonraker's imitation passes this probe on purpose. Only the order of the ranks keeps such a
  // host from being taken for an OctoPrint, so changing a rank can break detection while these
  // rows still pass.
  const ProbeCase octoprint[] = {
      {"its version", 200, R"({"api":"0.1","server":"1.9.3","text":"OctoPrint 1.9.3"})",
       ProbeVerdict::is_kind},
      {"Moonraker's copy, hence asked after it", 200, R"j({"text":"OctoPrint (Moonraker v0.9)"})j",
       ProbeVerdict::is_kind},
      {"key refused (403)", 403, R"({"error":"Forbidden"})", ProbeVerdict::key_refused},
      {"key refused (401)", 401, "", ProbeVerdict::key_refused},
      {"a PrusaLink", 200, R"({"text":"PrusaLink"})", ProbeVerdict::not_this},
      {"no JSON", 200, "<html><body>Welcome</body></html>", ProbeVerdict::not_json},
      {"not there", 404, "", ProbeVerdict::not_this},
  };
  check_probe("octoprint", octoprint);

  // Either sign is enough: the upload-by-put capability set to true, or a text that starts with
  // PrusaLink. The capability must be true and not merely present, or the OctoPrint row that says
  // false would match. An empty body is not JSON and gives not_json.
  const ProbeCase prusalink[] = {
      {"its version", 200,
       R"({"api":"2.0.0","text":"PrusaLink","capabilities":{"upload-by-put":true}})",
       ProbeVerdict::is_kind},
      {"named only", 200, R"({"text":"PrusaLink 0.7.0"})", ProbeVerdict::is_kind},
      {"upload by PUT in an OctoPrint's words", 200,
       R"({"text":"OctoPrint 1.1.0","capabilities":{"upload-by-put":true}})",
       ProbeVerdict::is_kind},
      {"upload by PUT said false", 200,
       R"({"text":"OctoPrint 1.9.3","capabilities":{"upload-by-put":false}})",
       ProbeVerdict::not_this},
      {"key refused", 401, "", ProbeVerdict::key_refused},
      {"no JSON", 200, "", ProbeVerdict::not_json},
  };
  check_probe("prusalink", prusalink);
}

TEST(HostKinds, EachRequestHasItsKindsShape) {
  // The boundary's value is left out, so the tests do not depend on how it is chosen.
  const char* form = "multipart/form-data; boundary=";
  // |start| sets both select and print, so the two fields change together.
  check_request("octoprint", false,
                {"POST", "/api/files/local", form, {}, {"select=false", "print=false"}});
  check_request("octoprint", true,
                {"POST", "/api/files/local", form, {}, {"select=true", "print=true"}});
  // The root is sent whether or not a print is asked for; only the print field changes between the
  // two requests.
  check_request("moonraker", false,
                {"POST", "/server/files/upload", form, {},
                 {"root=gcodes", "print=false", "checksum=ab12"}});
  check_request("moonraker", true,
                {"POST", "/server/files/upload", form, {},
                 {"root=gcodes", "print=true", "checksum=ab12"}});
  // The file is named in the address and its options are headers, so no form fields are expected.
  // Overwrite is sent both times, while Print-After-Upload is left out, not sent as false, when no
  // print is wanted.
  check_request("prusalink", false,
                {"PUT", "/api/v1/files/usb/my%20visor.g", "application/octet-stream",
                 {"Overwrite: ?1"}, {}});
  check_request("prusalink", true,
                {"PUT", "/api/v1/files/usb/my%20visor.g", "application/octet-stream",
                 {"Overwrite: ?1", "Print-After-Upload: ?1"}, {}});
}

}  // namespace
