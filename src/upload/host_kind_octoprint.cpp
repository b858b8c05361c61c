// OctoPrint: its API documentation's files and version pages.

#include "upload/host_kind_description.h"
#include "upload/multipart_form.h"
#include "upload/version_probe.h"

namespace upload {

namespace {

bool is_octoprint(const JsonValue& version) {
  return version_text(version).starts_with("OctoPrint");
}

ProbeVerdict probe_reading(const HttpAnswer& answer) {
  return read_version_answer(answer, is_octoprint);
}

// POST /api/files/local, a form: the file, and whether to select and print it.
UploadRequest request_for(const UploadAsk& ask) {
  const char* start = ask.start ? "true" : "false";
  UploadRequest request;
  request.method = "POST";
  request.path = "/api/files/local";
  request.headers.push_back(form_type());
  request.before =
      form_field("select", start) + form_field("print", start) + file_part_head(ask.remote_name);
  request.after = form_end();
  return request;
}

constexpr StatusMeaning answers[] = {
    {201, UploadMeaning::stored},
    {403, UploadMeaning::key_refused},
    {409, UploadMeaning::file_in_use},
    {400, UploadMeaning::too_large, "server.uploads.maxSize"},
    {404, UploadMeaning::not_an_upload_address},
};

// effectivePrint is false when the printer is busy or off: it is read,
// never assumed. Moonraker's OctoPrint-style upload answers with its own body.
std::optional<StoredReading> stored_reading(const UploadAsk& ask, const HttpAnswer& answer) {
  std::optional<JsonValue> body = parse_json(answer.body);
  if (!body) return std::nullopt;
  const JsonValue* path = body->at({"files", "local", "path"});
  if (!path) path = body->at({"item", "path"});
  const JsonValue* printing = body->member("effectivePrint");
  if (!printing) printing = body->member("print_started");
  return StoredReading{path && path->as_string() ? *path->as_string() : ask.remote_name,
                       printing ? printing->as_bool() : std::nullopt};
}

}  // namespace

extern constinit const HostKindDescription octoprint_kind{
    .word = "octoprint",
    .name = "OctoPrint",
    // Asked last: others answer its version address in its form.
    .probe_rank = 2,
    .probe_path = version_probe_path,
    .read_probe = probe_reading,
    .upload_request = request_for,
    .sends_sha256 = false,
    .answers = answers,
    .read_stored = stored_reading,
};

}  // namespace upload
